// Class sessions of summer courses: a session hangs on a summer slot (`summer_slot_id`) instead of a slot
// of the timetable. It is started, filled and closed like any other; its roll call is the summer class's
// students; the date must lie in the summer period.
#include "auth/access.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "presence/presence.hpp"
#include "sessions/internal.hpp"

namespace norbela::classsessions {
namespace {

// Looks up the session of one summer slot on one date. The pair (summer_slot_id, session_date) is
// the conflict target of the insert below, so at most one row can match.
constexpr const char* kFindSummerOccurrence =
    "SELECT id, school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, session_date, status, "
    "arrival_minute, departure_minute, start_time_locked, lesson_content, summer_slot_id FROM class_sessions "
    "WHERE summer_slot_id = $1 AND session_date = $2";
// Placeholders are not in column order: $14 (now) fills both created_at and updated_at, while $15
// and $16 fill the distance and the QR display. With ON CONFLICT DO NOTHING, a second start of the
// same slot and date returns no row instead of failing.
constexpr const char* kInsertSummerSession =
    "INSERT INTO class_sessions (school_id, academic_year_id, summer_slot_id, membership_id, classroom_id, course_id, "
    "session_date, status, lesson_content, arrival_minute, scheduled_start_minute, scheduled_end_minute, "
    "start_time_locked, start_check_status, started_by, start_distance_meters, start_qr_display_id, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, 'in_progress', '', $8, $9, $10, $11, $12, $13, $15, $16, $14, $14) "
    "ON CONFLICT (summer_slot_id, session_date) WHERE summer_slot_id IS NOT NULL DO NOTHING RETURNING id";

// An absent optional becomes SQL NULL rather than a number.
store::Param optParam(std::optional<std::int64_t> v) { return v ? store::Param{*v} : store::Param{nullptr}; }

// Only true, the integer 1, "1" and "true" count as yes. Every other value, including 0, "yes", a
// double or null, counts as no.
bool truthy(const json::value& v) {
    if (v.is_bool()) return v.as_bool();
    if (v.is_int64()) return v.as_int64() == 1;
    if (v.is_string()) return v.as_string() == "1" || v.as_string() == "true";
    return false;
}

}  // namespace

// True only when the body has a summerCourse field holding a truthy value. A missing field means a
// regular timetable session.
bool summerRequested(const json::object& body) {
    auto it = body.find("summerCourse");
    return it != body.end() && truthy(it->value());
}

// In the query string, only the exact texts "1" and "true" select the summer path. An absent
// parameter becomes "" and therefore means no.
bool summerRequested(http::Context& ctx) {
    auto v = ctx.query("summerCourse").value_or("");
    return v == "1" || v == "true";
}

// The summer slot id travels in the timetableId field, so errors point at that field. The role
// check comes after the lookup because the school is taken from the slot. Admins may use any slot
// of that school; other callers only slots assigned to their own membership.
summer::SlotRef requireOwnSummerSlot(http::Context& ctx, std::optional<std::int64_t> slotId) {
    if (!slotId) throw unprocessable("Choisissez le créneau de la séance.", "timetableId");
    auto slot = summer::findSlot(ctx.db, *slotId);
    if (!slot) throw notFound("Créneau introuvable.");
    auto a = access::requireSchoolRoles(ctx, slot->schoolId, access::TeacherRoles);
    if (!a.admin && a.membershipId != slot->membershipId) throw forbidden("Ce créneau ne vous est pas attribué.");
    return *slot;
}

// Finds the row by slot and date, then reloads it through findSession, so callers get the same
// SessionRef as for timetable sessions.
std::optional<SessionRef> findSummerOccurrence(store::Connection& db, std::int64_t summerSlotId, const std::string& date) {
    auto r = db.one(kFindSummerOccurrence, {summerSlotId, date});
    if (!r) return std::nullopt;
    return findSession(db, r->integer(0));
}

// The checks run in this order. The date's weekday must be the slot's day. The date must lie
// within the summer period; a bound that does not parse leaves that side open. The date may not be
// after the school's today. Past days inside the period are accepted.
void requireSummerStartable(store::Connection& db, const summer::SlotRef& slot, std::int64_t day, std::int64_t now) {
    if (weekday(day) != slot.dayOfWeek)
        throw unprocessable("Ce créneau a lieu le " + json::lower(pedagogy::dayLabel(slot.dayOfWeek)) +
                                " : la date choisie tombe un autre jour.", "sessionDate");
    auto first = dayNumber(slot.periodStart), last = dayNumber(slot.periodEnd);
    if ((first && day < *first) || (last && day > *last))
        throw unprocessable("Cette date est en dehors de la période des cours de vacances (du " +
                                displayDate(slot.periodStart) + " au " + displayDate(slot.periodEnd) + ").",
                            "sessionDate");
    auto today = dayNumber(core::schoolToday(db, slot.schoolId, now));
    if (today && day > *today) throw unprocessable("Une séance ne peut pas être démarrée avant son jour.", "sessionDate");
}

// Returns the session id and whether this call created it.
std::pair<std::int64_t, bool> insertSummerSession(store::Connection& db, const summer::SlotRef& slot,
                                                  const std::string& date, const NewSession& n, std::int64_t now) {
    // Registrations made before they were linked at registration get their student now.
    summer::linkStudents(db, slot.periodId, now);
    auto made = db.query(kInsertSummerSession,
                         {slot.schoolId, slot.yearId, slot.id, slot.membershipId, slot.classroomId, slot.courseId, date,
                          n.arrival ? store::Param{std::int64_t{*n.arrival}} : store::Param{nullptr},
                          std::int64_t{slot.startMinute}, std::int64_t{slot.endMinute}, std::int64_t{n.locked},
                          n.checkStatus, optParam(n.startedBy), now, optParam(n.distanceMeters), optParam(n.qrDisplayId)});
    // RETURNING yields a row only when the insert happened. An empty result means another request
    // inserted the same slot and date between the caller's lookup and this insert.
    if (!made.empty()) return {made.first().integer(0), true};
    auto existing = findSummerOccurrence(db, slot.id, date);
    // If the conflicting row cannot be read back, the client gets a conflict and may retry.
    if (!existing) throw conflict("La séance n'a pas pu être créée : réessayez.");
    return {existing->id, false};
}

// A start can be repeated. An existing session for the slot and date is returned with 200 before
// any date or position check. A new one is answered with 201. The outcome of the position check
// (status and distance) is stored on the new session.
http::Response startSummerSession(http::Context& ctx) {
    const auto& b = ctx.body();
    auto slot = requireOwnSummerSlot(ctx, json::optInteger(b, "timetableId"));
    auto day = requireDate(json::optString(b, "sessionDate"), "sessionDate");
    auto date = isoDay(day);
    if (auto existing = findSummerOccurrence(ctx.db, slot.id, date)) return http::ok(sessionJson(ctx.db, existing->id));
    requireSummerStartable(ctx.db, slot, day, ctx.now);
    auto check = presence::checkPosition(presence::loadSettings(ctx.db, slot.schoolId), presence::readPosition(b), false);
    NewSession n;
    n.checkStatus = check.status;
    n.distanceMeters = check.distanceMeters;
    auto [id, made] = insertSummerSession(ctx.db, slot, date, n, ctx.now);
    return made ? http::created(sessionJson(ctx.db, id)) : http::ok(sessionJson(ctx.db, id));
}

// The slot must belong to the classroom in the path, and callers who are not staff must hold the
// slot. Items have the same shape as the regular roster, so the client reads both the same way.
http::Response summerClassStudents(http::Context& ctx, std::int64_t classroomId, bool staff,
                                   std::optional<std::int64_t> membershipId) {
    auto slotId = ctx.queryId("timetableId");
    if (!slotId) throw badRequest("Indiquez le créneau des cours de vacances (timetableId).", "timetableId");
    auto slot = summer::findSlot(ctx.db, *slotId);
    if (!slot || slot->classroomId != classroomId) throw notFound("Créneau introuvable dans cette classe.");
    if (!staff && membershipId != slot->membershipId) throw forbidden("Ce créneau ne vous est pas attribué.");
    json::array items;
    for (const auto& s : summer::classRoster(ctx.db, slot->summerClassroomId))
        items.push_back(json::object{{"id", json::id(s.studentId)},
                                     {"firstname", s.firstname},
                                     {"lastname", s.lastname},
                                     {"registrationId", json::id(s.registrationId)}});
    return http::ok(json::object{{"items", std::move(items)}});
}

}  // namespace norbela::classsessions
