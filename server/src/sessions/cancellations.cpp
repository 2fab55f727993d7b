// Session cancellation requests: a teacher asks to cancel one occurrence of one of his slots (a future
// date, the slot's weekday, not started, not already cancelled or asked for); the school's follow-up
// staff confirm it, which cancels the occurrence and tells the parents of its students, or reject it.
#include <set>

#include "common/errors.hpp"
#include "http/paging.hpp"
#include "auth/access.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "sessions/internal.hpp"
#include "staff/teachers.hpp"

namespace norbela::classsessions {
namespace {

// Nineteen columns shared by the three reads below, in the order cancellationJson and
// requireCancellation index them: 0 request id, 1 the picked slot, 2 the date, 3 and 4 the slot's
// start and end minutes, 5 to 9 course and classroom, 10 and 11 the teacher's names, 12 to 17 the
// request's own fields, 18 its school.
#define NORBELA_CANCELLATION_COLUMNS                                                                                   \
    "SELECT r.id, r.timetable_entry_id, r.session_date, t.start_minute, t.end_minute, t.course_id, co.name, "        \
    "t.classroom_id, c.name, c.full_name, u.firstname, u.lastname, r.reason, r.description, r.status, r.admin_comment, " \
    "r.membership_id, r.created_at, r.school_id FROM session_cancellation_requests r "                                \
    "JOIN timetable_entries t ON t.id = r.timetable_entry_id JOIN courses co ON co.id = t.course_id "                 \
    "JOIN classrooms c ON c.id = t.classroom_id JOIN memberships m ON m.id = r.membership_id "                        \
    "JOIN users u ON u.id = m.user_id "
// One request with its joined names; an unknown id gives no row, which both readers below turn
// into notFound.
constexpr const char* kCancellationById = NORBELA_CANCELLATION_COLUMNS "WHERE r.id = $1";
// A teacher's requests, newest first; the id breaks ties between requests created in the same
// second, so the order stays stable from one call to the next.
constexpr const char* kCancellationsOfMembership =
    NORBELA_CANCELLATION_COLUMNS "WHERE r.membership_id = $1 ORDER BY r.created_at DESC, r.id DESC";
// One page of a school's requests for one academic year, optionally narrowed to one status, newest
// first; $4 and $5 are the limit and offset from the paging reader.
constexpr const char* kSchoolCancellations =
    NORBELA_CANCELLATION_COLUMNS "WHERE r.school_id = $1 AND r.academic_year_id = $2 "
    "AND (CAST($3 AS TEXT) = '' OR r.status = $3) ORDER BY r.created_at DESC, r.id DESC LIMIT $4 OFFSET $5";
#undef NORBELA_CANCELLATION_COLUMNS
// Same WHERE conditions as the page query, without ordering or limit, so the total counts exactly
// the rows the pages walk through.
constexpr const char* kCountSchoolCancellations =
    "SELECT COUNT(*) FROM session_cancellation_requests WHERE school_id = $1 AND academic_year_id = $2 "
    "AND (CAST($3 AS TEXT) = '' OR status = $3)";
// A live request (pending or approved) of the occurrence, other than the one being edited.
constexpr const char* kLiveRequest =
    "SELECT 1 FROM session_cancellation_requests WHERE main_entry_id = $1 AND session_date = $2 "
    "AND status IN ('pending', 'approved') AND id <> $3 LIMIT 1";
// A new request always starts pending and $9 fills both timestamps; timetable_entry_id keeps the
// slot the teacher picked and main_entry_id the joint course's main slot, the id that kLiveRequest
// and the cancelled occurrence are keyed on.
constexpr const char* kInsertCancellation =
    "INSERT INTO session_cancellation_requests (school_id, academic_year_id, membership_id, timetable_entry_id, "
    "main_entry_id, session_date, reason, description, status, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'pending', $9, $9) RETURNING id";
// Every change re-checks that the request is still pending, so that a late replay cannot act twice.
constexpr const char* kUpdateCancellation =
    "UPDATE session_cancellation_requests SET academic_year_id = $2, timetable_entry_id = $3, main_entry_id = $4, "
    "session_date = $5, reason = $6, description = $7, updated_at = $8 WHERE id = $1 AND status = 'pending'";
// Withdrawal by the author moves pending to cancelled; a request already decided or withdrawn
// matches no row, and the handler reports that as a conflict.
constexpr const char* kWithdrawCancellation =
    "UPDATE session_cancellation_requests SET status = 'cancelled', updated_at = $2 WHERE id = $1 AND status = 'pending'";
// Records approval or rejection with the deciding user and time; with the pending condition the
// first of two concurrent decisions updates the row and the second affects zero rows.
constexpr const char* kDecideCancellation =
    "UPDATE session_cancellation_requests SET status = $2, admin_comment = $3, decided_by = $4, decided_at = $5, "
    "updated_at = $5 WHERE id = $1 AND status = 'pending'";
// If the occurrence is already recorded as cancelled the insert does nothing, so the approval
// still goes through instead of failing on the unique key.
constexpr const char* kCancelOccurrence =
    "INSERT INTO cancelled_occurrences (school_id, timetable_entry_id, session_date, reason, cancelled_by, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (timetable_entry_id, session_date) DO NOTHING";
// Parents of one student with mail and names, ordered by user id so notifications go out in a
// stable order.
constexpr const char* kParentsOfStudent =
    "SELECT sp.user_id, u.email, u.firstname, u.lastname FROM student_parents sp JOIN users u ON u.id = sp.user_id "
    "WHERE sp.student_id = $1 ORDER BY sp.user_id";

// Label shown to users; any value other than the three named ones, which covers the withdrawn
// status 'cancelled', reads as cancelled.
std::string statusLabel(const std::string& s) {
    if (s == "pending") return "En attente";
    if (s == "approved") return "Confirmée";
    if (s == "rejected") return "Rejetée";
    return "Annulée";
}

// Builds the API shape of one request from a row of the shared column list: ids go through
// json::id, stored minutes become clock text, and optional texts become null when absent.
json::object cancellationJson(const store::Row& r) {
    auto status = r.text(14);
    return json::object{
        {"id", json::id(r.integer(0))},
        {"timetableId", json::id(r.integer(1))},
        {"sessionDate", r.text(2)},
        {"startTime", pedagogy::clockText(static_cast<int>(r.integer(3)))},
        {"endTime", pedagogy::clockText(static_cast<int>(r.integer(4)))},
        {"course", json::object{{"id", json::id(r.integer(5))}, {"name", r.text(6)}}},
        {"classroom", json::object{{"id", json::id(r.integer(7))}, {"name", r.text(8)}, {"fullName", r.text(9)}}},
        {"teacher", json::object{{"firstname", r.text(10)}, {"lastname", r.text(11)}}},
        {"reason", r.text(12)},
        {"description", json::textOrNull(r.optText(13))},
        {"status", status},
        {"statusLabel", statusLabel(status)},
        {"adminComment", json::textOrNull(r.optText(15))},
        {"membershipId", json::id(r.integer(16))},
        {"createdAt", json::isoTime(r.integer(17))}};
}

// The few stored fields the handlers need for access checks, state checks and the decision,
// without the joined names.
struct Cancellation {
    std::int64_t id = 0, schoolId = 0, membershipId = 0, slotId = 0;
    std::string date, status, reason;
};

// Loads the request named by the route's id parameter, or fails with notFound before any access
// check.
Cancellation requireCancellation(http::Context& ctx) {
    auto r = ctx.db.one(kCancellationById, {ctx.idParam("id")});
    if (!r) throw notFound("Demande introuvable.");
    // Positional fill in field order: id, school from column 18, membership from 16, slot from 1,
    // then date, status and reason.
    return {r->integer(0), r->integer(18), r->integer(16), r->integer(1), r->text(2), r->text(14), r->text(12)};
}

// Same read from an explicit id, returning the full JSON; every write answers with it so the
// response shows the stored state.
json::object cancellationById(store::Connection& db, std::int64_t id) {
    auto r = db.one(kCancellationById, {id});
    if (!r) throw notFound("Demande introuvable.");
    return cancellationJson(*r);
}

// Why this occurrence cannot be cancelled (any more): a slot withdrawn from the timetable, a date
// before the school's today, a session already started, an occurrence already cancelled.
void requireCancellable(store::Connection& db, const pedagogy::SlotRef& slot, const pedagogy::SlotRef& main,
                        std::int64_t day, std::int64_t now) {
    // For a joint course the picked slot or its main slot being withdrawn is enough to refuse.
    if (slot.deleted || main.deleted) throw conflict("Ce créneau a été retiré de l'emploi du temps.");
    // today is the school's local date as a day number; if it cannot be read the past-date check
    // is skipped. A date equal to today passes here, the started check below covering a lesson
    // already under way.
    auto today = dayNumber(core::schoolToday(db, main.schoolId, now));
    if (today && day < *today) throw unprocessable("La date ne peut pas être dans le passé", "sessionDate");
    // A class session exists for the main slot and date as soon as the occurrence has been
    // started, whichever slot of a joint course started it.
    if (findOccurrence(db, main.id, isoDay(day)))
        throw conflict("Cette séance a déjà été démarrée : elle ne peut plus être annulée.");
    // Both the picked slot and the main slot are looked up, so a cancellation recorded under
    // either id counts.
    if (occurrenceCancelled(db, slot.id, main.id, isoDay(day))) throw conflict("Cette séance est déjà annulée.");
}

// The slot and date of a request body, checked for the teacher of `membershipId`; `editing` is the
// request being edited (0 for a new one).
struct Occurrence {
    // slot is the one the teacher picked; main is the slot whose occurrence is cancelled, the same
    // slot when the course is not joint.
    pedagogy::SlotRef slot, main;
    std::string date;
};

// Checks run in a fixed order so the first error names the field to fix: slot id, slot existence,
// ownership, date presence and format, weekday, cancellability, then duplicates.
Occurrence readOccurrence(http::Context& ctx, std::int64_t membershipId, std::int64_t editing) {
    const auto& b = ctx.body();
    auto slotId = json::optInteger(b, "timetableId");
    if (!slotId) throw unprocessable("Sélectionnez la séance à annuler", "timetableId");
    auto slot = pedagogy::findSlot(ctx.db, *slotId);
    if (!slot) throw notFound("Créneau introuvable.");
    // Compared with the membership the request belongs to, not with the caller's own membership.
    if (slot->membershipId != membershipId) throw forbidden("Ce créneau ne vous est pas attribué.");
    auto text = json::optString(b, "sessionDate");
    if (!text || text->empty()) throw unprocessable("Sélectionnez une date", "sessionDate");
    // The empty case was refused just above, so only a malformed date can fail here.
    auto day = requireDate(text, "sessionDate");
    // weekday numbers Monday 1 to Sunday 7; e.g. 2024-03-04 is a Monday, so a slot with dayOfWeek
    // 1 accepts it and refuses 2024-03-05.
    if (weekday(day) != slot->dayOfWeek)
        throw unprocessable("Ce créneau a lieu le " + json::lower(pedagogy::dayLabel(slot->dayOfWeek)) +
                                " : la date choisie tombe un autre jour.", "sessionDate");
    auto main = mainSlot(ctx.db, *slot);
    requireCancellable(ctx.db, *slot, main, day, ctx.now);
    // editing is the id of the request being updated, so that request is not counted as its own
    // duplicate.
    if (ctx.db.one(kLiveRequest, {main.id, isoDay(day), editing}))
        throw conflict("Une demande d'annulation existe déjà pour cette séance.");
    return {*slot, main, isoDay(day)};
}

// An absent reason becomes empty text, left for requireRequestTexts to judge.
std::string reasonOf(const json::object& b) { return json::optString(b, "reason").value_or(""); }
std::optional<std::string> descriptionOf(const json::object& b) {
    auto d = json::optString(b, "description");
    // An empty description is stored as null, exactly like an absent one.
    if (d && d->empty()) d.reset();
    return d;
}

// The parents of the students of the occurrence's roll call (sub-group, or every class of a joint
// course) hear of it in the application and by mail; a parent of two pupils hears it once.
void notifyParents(http::Context& ctx, const pedagogy::SlotRef& main, const json::object& request) {
    // The message reads fields of the cancellationJson answer, so its field names must stay in
    // step with that function.
    auto date = std::string(request.at("sessionDate").as_string());
    auto text = "Le cours de " + std::string(request.at("course").at("name").as_string()) + " de la classe " +
                std::string(request.at("classroom").at("fullName").as_string()) + " du " + displayDate(date) + " (" +
                std::string(request.at("startTime").as_string()) + " - " + std::string(request.at("endTime").as_string()) +
                ") est annulé.";
    auto school = staff::schoolName(ctx.db, main.schoolId);
    // Parent user ids already told; insert returns false on a repeat, so a parent of two students
    // on the roster gets one notification and one mail.
    std::set<std::int64_t> told;
    // The roster comes from the main slot, so every class of a joint course and the slot's group,
    // if it has one, are covered.
    for (const auto& student : sessionRoster(ctx.db, main)) {
        for (const auto& p : ctx.db.query(kParentsOfStudent, {student.studentId}).rows) {
            if (!told.insert(p.integer(0)).second) continue;
            core::notifyUser(ctx.db, p.integer(0), "session_cancelled", "Séance annulée", text, std::nullopt, ctx.now);
            // A parent with no email address still gets the in-app notification, but no mail.
            if (p.text(1).empty()) continue;
            staff::mailAfterCommit(ctx, p.text(1), "Séance annulée - " + school,
                                   "Bonjour " + json::trim(p.text(2) + " " + p.text(3)) + ",\n\n" + text +
                                       "\n\nCordialement,\n" + school + "\n");
        }
    }
}

}  // namespace

// One teacher's requests, read as allowed by requireRequestReader; the list is not paged.
http::Response listSessionCancellations(http::Context& ctx) {
    auto owner = membershipOwner(ctx, ctx.queryId("membershipId"));
    requireRequestReader(ctx, owner);
    json::array items;
    for (const auto& r : ctx.db.query(kCancellationsOfMembership, {owner.membershipId}).rows)
        items.push_back(cancellationJson(r));
    return http::ok(json::object{{"items", std::move(items)}});
}

// Creation order: author check, body texts, occurrence checks, text checks, insert, then a re-read
// and the notice to the direction; every check throws before anything is written.
http::Response createSessionCancellation(http::Context& ctx) {
    const auto& b = ctx.body();
    auto owner = membershipOwner(ctx, json::optInteger(b, "membershipId"));
    requireRequestAuthor(ctx, owner.schoolId, owner.membershipId);
    auto reason = reasonOf(b);
    auto description = descriptionOf(b);
    // 0: no existing request is being edited.
    auto o = readOccurrence(ctx, owner.membershipId, 0);
    requireRequestTexts(reason, description);
    // The school year comes from the picked slot; RETURNING gives the new request's id.
    auto id = ctx.db.query(kInsertCancellation, {owner.schoolId, o.slot.yearId, owner.membershipId, o.slot.id, o.main.id,
                                                 o.date, reason, store::optText(description), ctx.now})
                  .first()
                  .integer(0);
    // Re-read to get the teacher's and classroom's names for the notification and for the 201
    // answer.
    auto answer = cancellationById(ctx.db, id);
    const auto& t = answer.at("teacher").as_object();
    // The direction's notification names the teacher, date and class and links to the school's
    // cancellation list.
    notifyDirection(ctx.db, owner.schoolId, "session_cancellation_requested", "Annulation de séance demandée",
                    json::trim(std::string(t.at("firstname").as_string()) + " " + std::string(t.at("lastname").as_string())) +
                        " demande l'annulation de la séance du " + displayDate(o.date) + " (" +
                        std::string(answer.at("classroom").at("fullName").as_string()) + ").",
                    "/annulations-seances", ctx.now);
    return http::created(answer);
}

// A whole replacement of the request (PUT): what the body leaves out is emptied.
http::Response updateSessionCancellation(http::Context& ctx) {
    auto c = requireCancellation(ctx);
    requireRequestAuthor(ctx, c.schoolId, c.membershipId);
    // Early refusal with the usual message; the pending condition of the UPDATE below still
    // catches a decision that lands between this read and the write.
    if (c.status != "pending") throw conflict(kRequestDecided);
    const auto& b = ctx.body();
    auto reason = reasonOf(b);
    auto description = descriptionOf(b);
    // Passing the request's own id lets the teacher keep the same occurrence without tripping the
    // duplicate check.
    auto o = readOccurrence(ctx, c.membershipId, c.id);
    requireRequestTexts(reason, description);
    // Zero rows means the request stopped being pending since it was read.
    if (ctx.db.exec(kUpdateCancellation, {c.id, o.slot.yearId, o.slot.id, o.main.id, o.date, reason,
                                          store::optText(description), ctx.now}) != 1)
        throw conflict(kRequestDecided);
    return http::ok(cancellationById(ctx.db, c.id));
}

http::Response withdrawSessionCancellation(http::Context& ctx) {
    auto c = requireCancellation(ctx);
    requireRequestAuthor(ctx, c.schoolId, c.membershipId);
    // There is no status read first: the UPDATE's pending condition alone decides, so withdrawing
    // an approved, rejected or already withdrawn request gives the conflict.
    if (ctx.db.exec(kWithdrawCancellation, {c.id, ctx.now}) != 1) throw conflict(kRequestDecided);
    return http::ok(json::object{{"message", "Demande retirée"}, {"request", cancellationById(ctx.db, c.id)}});
}

// The school's view: paged, limited to the academic year from the query and optionally to one
// status.
http::Response schoolSessionCancellations(http::Context& ctx) {
    auto schoolId = ctx.schoolId();  // decided by the route's rule
    auto year = staff::yearFromQuery(ctx);
    // The filter must be one of the four stored statuses.
    auto status = paging::choice(ctx, "status", {"pending", "approved", "rejected", "cancelled"}).value_or("");
    auto page = paging::read(ctx, 20);
    json::array items;
    for (const auto& r : ctx.db.query(kSchoolCancellations, {schoolId, year.id, status, page.limit, page.offset()}).rows)
        items.push_back(cancellationJson(r));
    // Second query for the total, with the same school, year and status as the page.
    auto total = ctx.db.query(kCountSchoolCancellations, {schoolId, year.id, status}).first().integer(0);
    return http::ok(paging::answer(std::move(items), total, page));
}

// Approval order: roles, comment, state, a re-check of the occurrence, the guarded decision, then
// the cancelled occurrence and the parents' notice; the decision is written first so a lost race
// cancels nothing.
http::Response approveSessionCancellation(http::Context& ctx) {
    auto c = requireCancellation(ctx);
    access::requireSchoolRoles(ctx, c.schoolId, access::SessionFollowUpRoles);
    auto comment = decisionComment(ctx, false);
    if (c.status != "pending") throw conflict(kRequestDecided);
    // The stored slot is resolved again to its current main slot.
    auto slot = pedagogy::findSlot(ctx.db, c.slotId);
    auto main = mainSlot(ctx.db, *slot);
    // Checked again now: the lesson may have started, or its day passed, since the request was filed.
    requireCancellable(ctx.db, *slot, main, *dayNumber(c.date), ctx.now);
    // The guarded UPDATE confirms that this call is the one that decided.
    if (ctx.db.exec(kDecideCancellation, {c.id, std::string("approved"), store::optText(comment), ctx.userId(), ctx.now}) != 1)
        throw conflict(kRequestDecided);
    // Recorded under the main slot id, which occurrenceCancelled checks alongside the picked slot,
    // so no slot of a joint course can then start a session on this date.
    ctx.db.exec(kCancelOccurrence, {c.schoolId, main.id, c.date, c.reason, ctx.userId(), ctx.now});
    auto answer = cancellationById(ctx.db, c.id);
    // The freshly read answer supplies the course, classroom and times of the parents' message.
    notifyParents(ctx, main, answer);
    return http::ok(json::object{{"message", "Annulation confirmée. Les parents seront notifiés."},
                                 {"request", std::move(answer)}});
}

// Rejection changes nothing on the timetable, so the occurrence is not checked again.
http::Response rejectSessionCancellation(http::Context& ctx) {
    auto c = requireCancellation(ctx);
    access::requireSchoolRoles(ctx, c.schoolId, access::SessionFollowUpRoles);
    auto comment = decisionComment(ctx, true);
    if (c.status != "pending") throw conflict(kRequestDecided);
    // As for approval, zero rows means another decision or a withdrawal got there first.
    if (ctx.db.exec(kDecideCancellation, {c.id, std::string("rejected"), store::optText(comment), ctx.userId(), ctx.now}) != 1)
        throw conflict(kRequestDecided);
    return http::ok(json::object{{"message", "Demande rejetée"}, {"request", cancellationById(ctx.db, c.id)}});
}

}  // namespace norbela::classsessions
