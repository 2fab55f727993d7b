// What the two kinds of teacher request share (extra sessions and session cancellations): whose
// membership a request speaks for, its French status labels, the direction's comment and the
// notification of the direction; then the extra-session requests themselves: a teacher files, edits
// and withdraws them while pending, the school's follow-up staff approve or reject them.
#include "common/errors.hpp"
#include "http/paging.hpp"
#include "auth/access.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "sessions/internal.hpp"
#include "staff/teachers.hpp"

namespace norbela::classsessions {
namespace {

// Gives the school and user behind a membership; membershipOwner builds a RequestOwner from it and
// decideExtraSession takes its user_id to notify the teacher.
constexpr const char* kMembership = "SELECT school_id, user_id FROM memberships WHERE id = $1";
// Active members holding any of the four direction roles; DISTINCT keeps a user who holds several
// of them to a single notification.
constexpr const char* kDirection =
    "SELECT DISTINCT m.user_id FROM memberships m JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.school_id = $1 AND m.status = 'active' AND r.role IN ('ROLE_FOUNDER', 'ROLE_DIRECTOR', 'ROLE_PRINCIPAL', "
    "'ROLE_DEAN') ORDER BY m.user_id";

// Column order shared by the three joined reads: extraJson and requireExtra read by position (14
// status, 16 membership, 18 school), so inserting a column here shifts every later index.
#define NORBELA_EXTRA_COLUMNS                                                                                         \
    "SELECT e.id, e.type, e.proposed_date, e.start_minute, e.end_minute, e.course_id, co.name, e.classroom_id, c.name, " \
    "c.full_name, u.firstname, u.lastname, e.reason, e.description, e.status, e.admin_comment, e.membership_id, "       \
    "e.created_at, e.school_id FROM extra_session_requests e JOIN courses co ON co.id = e.course_id "                  \
    "JOIN classrooms c ON c.id = e.classroom_id JOIN memberships m ON m.id = e.membership_id "                          \
    "JOIN users u ON u.id = m.user_id "
constexpr const char* kExtraById = NORBELA_EXTRA_COLUMNS "WHERE e.id = $1";
constexpr const char* kExtrasOfMembership =
    NORBELA_EXTRA_COLUMNS "WHERE e.membership_id = $1 ORDER BY e.created_at DESC, e.id DESC";
// An empty $3 turns the status filter off; $4 and $5 are the page's limit and offset, and id
// breaks ties between equal created_at values.
constexpr const char* kSchoolExtras =
    NORBELA_EXTRA_COLUMNS "WHERE e.school_id = $1 AND e.academic_year_id = $2 AND (CAST($3 AS TEXT) = '' OR e.status = $3) "
    "ORDER BY e.created_at DESC, e.id DESC LIMIT $4 OFFSET $5";
#undef NORBELA_EXTRA_COLUMNS
constexpr const char* kCountSchoolExtras =
    "SELECT COUNT(*) FROM extra_session_requests WHERE school_id = $1 AND academic_year_id = $2 "
    "AND (CAST($3 AS TEXT) = '' OR status = $3)";
// The teacher's live slot of that class and course in the year: what entitles him to ask.
constexpr const char* kTeaches =
    "SELECT 1 FROM timetable_entries WHERE membership_id = $1 AND classroom_id = $2 AND course_id = $3 "
    "AND academic_year_id = $4 AND deleted_at IS NULL LIMIT 1";
// A new request is always pending; $12 fills both timestamps and the id is returned so the caller
// can re-read the joined row.
constexpr const char* kInsertExtra =
    "INSERT INTO extra_session_requests (school_id, academic_year_id, membership_id, classroom_id, course_id, type, "
    "proposed_date, start_minute, end_minute, reason, description, status, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 'pending', $12, $12) RETURNING id";
// Columns follow the order of ExtraFields' members, which updateExtraSession fills positionally.
constexpr const char* kExtraFields =
    "SELECT classroom_id, course_id, type, proposed_date, start_minute, end_minute, reason, description "
    "FROM extra_session_requests WHERE id = $1";
// Every change re-checks that the request is still pending, so that a late replay cannot act twice.
constexpr const char* kUpdateExtra =
    "UPDATE extra_session_requests SET classroom_id = $2, course_id = $3, type = $4, proposed_date = $5, "
    "start_minute = $6, end_minute = $7, reason = $8, description = $9, updated_at = $10 WHERE id = $1 AND status = 'pending'";
// Only a pending request moves to 'cancelled'; zero affected rows means it was already decided or
// withdrawn.
constexpr const char* kWithdrawExtra =
    "UPDATE extra_session_requests SET status = 'cancelled', updated_at = $2 WHERE id = $1 AND status = 'pending'";
// $4 records the deciding user and $5 serves as both decided_at and updated_at.
constexpr const char* kDecideExtra =
    "UPDATE extra_session_requests SET status = $2, admin_comment = $3, decided_by = $4, decided_at = $5, updated_at = $5 "
    "WHERE id = $1 AND status = 'pending'";

// Every status but the three named, including the 'cancelled' set by withdrawal, reads "Annulée".
std::string extraStatusLabel(const std::string& s) {
    if (s == "pending") return "En attente";
    if (s == "approved") return "Approuvée";
    if (s == "rejected") return "Rejetée";
    return "Annulée";
}

std::string typeLabel(const std::string& type) { return type == "rattrapage" ? "Rattrapage" : "Travaux dirigés"; }

// Maps one NORBELA_EXTRA_COLUMNS row to the API shape: stored minutes become clock text, a null
// description or admin comment becomes JSON null, and the French labels derive from type and
// status; column 18 is left out.
json::object extraJson(const store::Row& r) {
    auto type = r.text(1), status = r.text(14);
    return json::object{
        {"id", json::id(r.integer(0))},
        {"type", type},
        {"typeLabel", typeLabel(type)},
        {"proposedDate", r.text(2)},
        {"startTime", pedagogy::clockText(static_cast<int>(r.integer(3)))},
        {"endTime", pedagogy::clockText(static_cast<int>(r.integer(4)))},
        {"course", json::object{{"id", json::id(r.integer(5))}, {"name", r.text(6)}}},
        {"classroom", json::object{{"id", json::id(r.integer(7))}, {"name", r.text(8)}, {"fullName", r.text(9)}}},
        {"teacher", json::object{{"firstname", r.text(10)}, {"lastname", r.text(11)}}},
        {"reason", r.text(12)},
        {"description", json::textOrNull(r.optText(13))},
        {"status", status},
        {"statusLabel", extraStatusLabel(status)},
        {"adminComment", json::textOrNull(r.optText(15))},
        {"membershipId", json::id(r.integer(16))},
        {"createdAt", json::isoTime(r.integer(17))}};
}

struct Extra {
    std::int64_t id = 0, schoolId = 0, membershipId = 0;
    std::string status;
};

// Answers 404 when the "id" parameter names no request; columns 0, 18, 16 and 14 fill id,
// schoolId, membershipId and status in that order.
Extra requireExtra(http::Context& ctx) {
    auto r = ctx.db.one(kExtraById, {ctx.idParam("id")});
    if (!r) throw notFound("Demande introuvable.");
    return {r->integer(0), r->integer(18), r->integer(16), r->text(14)};
}

// The fields of an extra session, from the body over the stored request (absent = unchanged).
struct ExtraFields {
    std::int64_t classroomId = 0, courseId = 0;
    std::string type, date;
    // Minutes of the day, as in start_minute and end_minute: 10:00 is 600.
    int start = 0, end = 0;
    std::string reason;
    std::optional<std::string> description;
};

// f arrives by value holding either the stored request or the creation defaults; body fields that
// are present replace it and absent ones keep it. A malformed time throws here, but a missing one
// is left for the caller to catch.
ExtraFields readExtra(const json::object& b, ExtraFields f) {
    if (auto v = json::optInteger(b, "classroomId")) f.classroomId = *v;
    if (auto v = json::optInteger(b, "courseId")) f.courseId = *v;
    if (auto v = json::optString(b, "type")) f.type = *v;
    if (auto v = json::optString(b, "proposedDate")) f.date = *v;
    if (auto v = json::optString(b, "startTime")) {
        auto m = pedagogy::parseClock(*v);
        if (!m) throw unprocessable("Heure de début invalide (format HH:MM).", "startTime");
        f.start = *m;
    }
    if (auto v = json::optString(b, "endTime")) {
        auto m = pedagogy::parseClock(*v);
        if (!m) throw unprocessable("Heure de fin invalide (format HH:MM).", "endTime");
        f.end = *m;
    }
    if (auto v = json::optString(b, "reason")) f.reason = *v;
    // A present key always replaces the stored text, even when it yields no string, and an empty
    // string then becomes no description; only a body without the key keeps the old one.
    if (b.contains("description")) f.description = json::optString(b, "description");
    if (f.description && f.description->empty()) f.description.reset();
    return f;
}

// Checks an extra session and answers its academic year (the year in progress, where the teacher's
// slots are).
std::int64_t validateExtra(http::Context& ctx, std::int64_t schoolId, std::int64_t membershipId, const ExtraFields& f) {
    // The checks fail in this order, each naming its field: type, class, course, date, times,
    // texts, then the timetable entitlement.
    if (f.type != "rattrapage" && f.type != "td")
        throw unprocessable("Type de séance invalide : rattrapage (rattrapage) ou travaux dirigés (td).", "type");
    if (!f.classroomId) throw unprocessable("Sélectionnez une classe", "classroomId");
    if (!f.courseId) throw unprocessable("Sélectionnez une matière", "courseId");
    auto day = requireDate(f.date, "proposedDate");
    // Compared as day numbers against the school's own today: a request for today passes, one for
    // the day before fails.
    if (day < *dayNumber(core::schoolToday(ctx.db, schoolId, ctx.now)))
        throw unprocessable("La date proposée est déjà passée.", "proposedDate");
    // Equal times fail too: 08:00 to 08:00 gives 480 ≤ 480.
    if (f.end <= f.start) throw unprocessable("L'heure de fin doit être après l'heure de début", "endTime");
    requireRequestTexts(f.reason, f.description);
    // Always the current year, even for an edited request; updateExtraSession discards it, since
    // kUpdateExtra leaves academic_year_id unchanged.
    auto year = staff::currentYear(ctx.db);
    if (!ctx.db.one(kTeaches, {membershipId, f.classroomId, f.courseId, year.id}))
        throw unprocessable("Vous n'enseignez pas cette matière dans cette classe.", "courseId");
    return year.id;
}

// Re-reads through the joined query so the answer carries course, class and teacher names; every
// write below answers through it.
json::object extraById(store::Connection& db, std::int64_t id) {
    auto r = db.one(kExtraById, {id});
    if (!r) throw notFound("Demande introuvable.");
    return extraJson(*r);
}

}  // namespace

// ---- shared by both kinds of request ----

std::string displayDate(const std::string& iso) {
    // A ten-character YYYY-MM-DD becomes DD/MM/YYYY; a string of any other length is returned
    // unchanged.
    return iso.size() == 10 ? iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) : iso;
}

// No id is a 400 and an unknown one a 404; the answer carries the membership's school and user for
// the access checks that follow.
RequestOwner membershipOwner(http::Context& ctx, std::optional<std::int64_t> membershipId) {
    if (!membershipId) throw badRequest("Indiquez l'enseignant (membershipId).", "membershipId");
    auto m = ctx.db.one(kMembership, {*membershipId});
    if (!m) throw notFound("Enseignant introuvable.");
    return {*membershipId, m->integer(0), m->integer(1)};
}

// The membership's own user may always read; anyone else needs a follow-up role in that
// membership's school.
void requireRequestReader(http::Context& ctx, const RequestOwner& owner) {
    if (owner.userId == ctx.userId()) return;
    access::requireSchoolRoles(ctx, owner.schoolId, access::SessionFollowUpRoles);
}

void requireRequestAuthor(http::Context& ctx, std::int64_t schoolId, std::int64_t membershipId) {
    auto a = access::requireSchoolRoles(ctx, schoolId, access::TeacherRoles);
    // Holding a teacher role in the school is not enough: the caller's membership must be the
    // request's, and its roles must carry the Teacher bit itself.
    if (a.membershipId != membershipId || !(a.roles & access::Teacher))
        throw forbidden("Cette demande ne vous appartient pas.");
}

void requireRequestTexts(const std::string& reason, const std::optional<std::string>& description) {
    // Blankness is judged after trimming, but the 500 limit applies to the untrimmed size().
    if (json::trim(reason).empty()) throw unprocessable("Le motif est requis", "reason");
    if (reason.size() > 500) throw unprocessable("Le motif fait 500 caractères au plus.", "reason");
    if (description && description->size() > 2000)
        throw unprocessable("La description fait 2000 caractères au plus.", "description");
}

// An empty comment counts as none, so rejecting with "" is refused just like rejecting without the
// key.
std::optional<std::string> decisionComment(http::Context& ctx, bool required) {
    auto comment = json::optString(ctx.body(), "comment");
    if (comment && comment->empty()) comment.reset();
    if (required && !comment) throw unprocessable("Indiquez le motif du rejet.", "comment");
    if (comment && comment->size() > 1000) throw unprocessable("Le commentaire fait 1000 caractères au plus.", "comment");
    return comment;
}

void notifyDirection(store::Connection& db, std::int64_t schoolId, const std::string& type, const std::string& title,
                     const std::string& message, const std::string& link, std::int64_t now) {
    // Each direction member gets the same notification; a school without one sends nothing and
    // raises no error.
    for (const auto& r : db.query(kDirection, {schoolId}).rows) core::notifyUser(db, r.integer(0), type, title, message, link, now);
}

// ---- extra sessions ----

http::Response listExtraSessions(http::Context& ctx) {
    // The membership comes from the query string; requireRequestReader then limits the list to
    // that membership's own user or the school's follow-up staff.
    auto owner = membershipOwner(ctx, ctx.queryId("membershipId"));
    requireRequestReader(ctx, owner);
    json::array items;
    for (const auto& r : ctx.db.query(kExtrasOfMembership, {owner.membershipId}).rows) items.push_back(extraJson(r));
    return http::ok(json::object{{"items", std::move(items)}});
}

http::Response createExtraSession(http::Context& ctx) {
    const auto& b = ctx.body();
    auto owner = membershipOwner(ctx, json::optInteger(b, "membershipId"));
    requireRequestAuthor(ctx, owner.schoolId, owner.membershipId);
    ExtraFields f;
    // type defaults to "rattrapage"; the -1 times mark "not given", since readExtra rejects only
    // malformed times and an absent one would otherwise pass as 0.
    f.type = "rattrapage";
    f.start = f.end = -1;
    f = readExtra(b, f);
    if (f.start < 0) throw unprocessable("Heure de début invalide (format HH:MM).", "startTime");
    if (f.end < 0) throw unprocessable("Heure de fin invalide (format HH:MM).", "endTime");
    // Runs after the author check, so an outsider gets 403 before any field error; the year
    // returned is stored with the request.
    auto yearId = validateExtra(ctx, owner.schoolId, owner.membershipId, f);
    auto id = ctx.db.query(kInsertExtra, {owner.schoolId, yearId, owner.membershipId, f.classroomId, f.courseId, f.type,
                                          f.date, std::int64_t{f.start}, std::int64_t{f.end}, f.reason,
                                          store::optText(f.description), ctx.now})
                  .first()
                  .integer(0);
    // The new row is re-read so the notification can use the joined teacher names and the class's
    // full name.
    auto answer = extraById(ctx.db, id);
    const auto& t = answer.at("teacher").as_object();
    // The joined first and last names are trimmed, so an empty one leaves no stray space.
    notifyDirection(ctx.db, owner.schoolId, "extra_session_requested", "Séance supplémentaire demandée",
                    json::trim(std::string(t.at("firstname").as_string()) + " " + std::string(t.at("lastname").as_string())) +
                        " demande une séance de " + json::lower(typeLabel(f.type)) + " le " + displayDate(f.date) + " (" +
                        std::string(answer.at("classroom").at("fullName").as_string()) + ").",
                    "/seances-supplementaires", ctx.now);
    return http::created(answer);
}

http::Response updateExtraSession(http::Context& ctx) {
    auto e = requireExtra(ctx);
    requireRequestAuthor(ctx, e.schoolId, e.membershipId);
    // Refuses a decided request before field validation; the conditional UPDATE below still
    // catches a decision landing between this read and the write.
    if (e.status != "pending") throw conflict(kRequestDecided);
    auto stored = ctx.db.one(kExtraFields, {e.id});
    ExtraFields f{stored->integer(0), stored->integer(1), stored->text(2), stored->text(3),
                  static_cast<int>(stored->integer(4)), static_cast<int>(stored->integer(5)), stored->text(6),
                  stored->optText(7)};
    f = readExtra(ctx.body(), f);
    validateExtra(ctx, e.schoolId, e.membershipId, f);
    if (ctx.db.exec(kUpdateExtra, {e.id, f.classroomId, f.courseId, f.type, f.date, std::int64_t{f.start},
                                   std::int64_t{f.end}, f.reason, store::optText(f.description), ctx.now}) != 1)
        throw conflict(kRequestDecided);
    return http::ok(extraById(ctx.db, e.id));
}

http::Response withdrawExtraSession(http::Context& ctx) {
    auto e = requireExtra(ctx);
    requireRequestAuthor(ctx, e.schoolId, e.membershipId);
    // No status pre-check here: the conditional UPDATE alone refuses anything no longer pending, a
    // second withdrawal included.
    if (ctx.db.exec(kWithdrawExtra, {e.id, ctx.now}) != 1) throw conflict(kRequestDecided);
    return http::ok(json::object{{"message", "Demande annulée"}, {"request", extraById(ctx.db, e.id)}});
}

http::Response schoolExtraSessions(http::Context& ctx) {
    auto schoolId = ctx.schoolId();  // decided by the route's rule
    auto year = staff::yearFromQuery(ctx);
    // Only these four values are accepted; without one, the empty string disables the filter in
    // both queries.
    auto status = paging::choice(ctx, "status", {"pending", "approved", "rejected", "cancelled"}).value_or("");
    auto page = paging::read(ctx, 20);
    json::array items;
    for (const auto& r : ctx.db.query(kSchoolExtras, {schoolId, year.id, status, page.limit, page.offset()}).rows)
        items.push_back(extraJson(r));
    // The count uses the same filters without paging, giving paging::answer the full total beside
    // one page of items.
    auto total = ctx.db.query(kCountSchoolExtras, {schoolId, year.id, status}).first().integer(0);
    return http::ok(paging::answer(std::move(items), total, page));
}

// Order: role check, comment (required only to reject), pending checks, then the teacher's
// notification with any comment appended after a space.
http::Response decideExtraSession(http::Context& ctx, bool approve) {
    auto e = requireExtra(ctx);
    access::requireSchoolRoles(ctx, e.schoolId, access::SessionFollowUpRoles);
    // The comment is checked before the status, so rejecting an already decided request without a
    // comment answers 422, not 409.
    auto comment = decisionComment(ctx, !approve);
    if (e.status != "pending") throw conflict(kRequestDecided);
    if (ctx.db.exec(kDecideExtra, {e.id, std::string(approve ? "approved" : "rejected"), store::optText(comment),
                                   ctx.userId(), ctx.now}) != 1)
        throw conflict(kRequestDecided);
    auto answer = extraById(ctx.db, e.id);
    // The teacher's user is read back from the membership, as kMembership's second column.
    auto user = ctx.db.one(kMembership, {e.membershipId})->integer(1);
    auto what = "Votre séance de " + json::lower(std::string(answer.at("typeLabel").as_string())) + " du " +
                displayDate(std::string(answer.at("proposedDate").as_string())) + " (" +
                std::string(answer.at("classroom").at("fullName").as_string()) + ")";
    core::notifyUser(ctx.db, user, approve ? "extra_session_approved" : "extra_session_rejected",
                     approve ? "Séance supplémentaire approuvée" : "Séance supplémentaire rejetée",
                     what + (approve ? " a été approuvée." : " a été rejetée.") + (comment ? " " + *comment : std::string()),
                     "/enseignant/seances-supplementaires", ctx.now);
    return http::ok(json::object{{"message", approve ? "Séance approuvée avec succès" : "Séance rejetée"},
                                 {"request", std::move(answer)}});
}

http::Response approveExtraSession(http::Context& ctx) { return decideExtraSession(ctx, true); }
http::Response rejectExtraSession(http::Context& ctx) { return decideExtraSession(ctx, false); }

}  // namespace norbela::classsessions
