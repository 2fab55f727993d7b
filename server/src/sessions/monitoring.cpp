// Monitoring by the school's staff (the schools they follow, the sessions of a school over a range,
// a session started on behalf of a teacher) and a teacher's completed sessions with their roll call.
#include <algorithm>
#include <limits>
#include <tuple>

#include "common/errors.hpp"
#include "auth/access.hpp"
#include "core/schools.hpp"
#include "presence/presence.hpp"
#include "sessions/internal.hpp"

namespace norbela::classsessions {
namespace {

// The follow-up roles gate three things here: which schools monitoringContext lists, who may call
// startOnBehalf, and who may read another teacher's completed sessions.
constexpr access::RoleSet FollowUpRoles = access::SessionFollowUpRoles;
// The longest range a list may ask for (a month view needs 31 days); a summer history asks for the whole
// summer period, however long the school made it (its sessions bound the answer).
constexpr std::int64_t kMaxRangeDays = 92;
// Passed as `maxDays` to range(), where the check `to - from >= maxDays` can then never fire for
// real day numbers. Any span between two valid dates is accepted.
constexpr std::int64_t kUnboundedRange = std::numeric_limits<std::int64_t>::max();

// Returns one row per role per active membership. Ordering by school name then id keeps all rows
// of one school adjacent, which the duplicate skip in monitoringContext relies on.
constexpr const char* kMyRoles =
    "SELECT s.id, s.name, r.role FROM memberships m JOIN schools s ON s.id = m.school_id "
    "JOIN membership_roles r ON r.membership_id = m.id WHERE m.user_id = $1 AND m.status = 'active' ORDER BY s.name, s.id";
constexpr const char* kAllSchools = "SELECT id, name FROM schools ORDER BY name, id";
// The row can be missing for an unknown user; monitoringContext then treats the caller as a
// non-administrator.
constexpr const char* kIsAdmin = "SELECT is_admin FROM users WHERE id = $1";
// COALESCE sends a summer session's summer slot id out as `timetableId`. A zero `$4` or `$5`
// disables that filter. A classroom filter also matches a joint course's session whose guest slot
// sits in that classroom. There is no ORDER BY because schoolSessions sorts in memory.
constexpr const char* kSchoolSessions =
    "SELECT s.id, COALESCE(s.timetable_entry_id, s.summer_slot_id), s.session_date, s.scheduled_start_minute, s.scheduled_end_minute, u.firstname, "
    "u.lastname, co.name, c.full_name, s.arrival_minute, s.departure_minute, s.status, s.start_check_status, "
    "sb.firstname, sb.lastname, s.started_by FROM class_sessions s JOIN memberships m ON m.id = s.membership_id "
    "JOIN users u ON u.id = m.user_id JOIN courses co ON co.id = s.course_id JOIN classrooms c ON c.id = s.classroom_id "
    "LEFT JOIN users sb ON sb.id = s.started_by WHERE s.school_id = $1 AND s.session_date >= $2 AND s.session_date <= $3 "
    "AND ($4 = 0 OR s.classroom_id = $4 OR EXISTS (SELECT 1 FROM timetable_entries g "
    "WHERE g.joint_main_id = s.timetable_entry_id AND g.classroom_id = $4)) AND ($5 = 0 OR s.membership_id = $5)";
// Cancellations have no session, so their times, teacher, course and classroom come from the
// cancelled slot. The classroom filter matches only that slot's own classroom, with no
// joint-course guest lookup.
constexpr const char* kSchoolCancellations =
    "SELECT o.id, o.timetable_entry_id, o.session_date, t.start_minute, t.end_minute, u.firstname, u.lastname, co.name, "
    "c.full_name FROM cancelled_occurrences o JOIN timetable_entries t ON t.id = o.timetable_entry_id "
    "JOIN memberships m ON m.id = t.membership_id JOIN users u ON u.id = m.user_id JOIN courses co ON co.id = t.course_id "
    "JOIN classrooms c ON c.id = t.classroom_id WHERE o.school_id = $1 AND o.session_date >= $2 AND o.session_date <= $3 "
    "AND ($4 = 0 OR t.classroom_id = $4) AND ($5 = 0 OR t.membership_id = $5)";
constexpr const char* kMembership = "SELECT school_id, user_id FROM memberships WHERE id = $1";
// The three correlated counts give each session's present, late and absent totals. `$4` picks one
// kind only: 1 keeps sessions with a summer slot, any other value keeps those without one. Newest
// dates come first.
constexpr const char* kCompleted =
    "SELECT s.id, s.session_date, s.scheduled_start_minute, s.scheduled_end_minute, co.name, c.full_name, "
    "s.lesson_content, "
    "(SELECT COUNT(*) FROM session_attendances a WHERE a.session_id = s.id AND a.status = 'present'), "
    "(SELECT COUNT(*) FROM session_attendances a WHERE a.session_id = s.id AND a.status = 'late'), "
    "(SELECT COUNT(*) FROM session_attendances a WHERE a.session_id = s.id AND a.status = 'absent') "
    "FROM class_sessions s JOIN courses co ON co.id = s.course_id JOIN classrooms c ON c.id = s.classroom_id "
    "WHERE s.membership_id = $1 AND s.status = 'completed' AND s.session_date >= $2 AND s.session_date <= $3 "
    "AND (s.summer_slot_id IS NOT NULL) = ($4 = 1) ORDER BY s.session_date DESC, s.scheduled_start_minute, s.id";

// Trimming drops the joining space when a part is empty, so ("", "Diallo") gives "Diallo".
std::string fullName(const std::string& first, const std::string& last) { return json::trim(first + " " + last); }

// `from` and `to` of the query (school-local dates; each defaults to the school's today): 400 when
// malformed, reversed or longer than kMaxRangeDays.
std::pair<std::string, std::string> range(http::Context& ctx, std::int64_t schoolId, std::int64_t maxDays = kMaxRangeDays) {
    // Both bounds default to the school's local today rather than the server's date. A query
    // without `from` and `to` therefore covers that single day.
    auto today = core::schoolToday(ctx.db, schoolId, ctx.now);
    auto read = [&](const char* name) {
        auto text = ctx.query(name).value_or("");
        if (text.empty()) text = today;
        auto d = dayNumber(text);
        if (!d) throw badRequest(std::string("Date invalide pour « ") + name + " » (format AAAA-MM-JJ).", name);
        return *d;
    };
    auto from = read("from"), to = read("to");
    if (to < from) throw badRequest("La fin de la période précède son début.", "to");
    // The range counts both ends, so the default 92 allows from 2027-01-01 to 2027-04-02
    // (difference 91). A `to` of 2027-04-03 (difference 92) is refused.
    if (to - from >= maxDays) throw badRequest("La période demandée dépasse " + std::to_string(maxDays) + " jours.", "to");
    // The bounds go back through isoDay, so the SQL and the answer get the normalised dates rather
    // than the raw query text.
    return {isoDay(from), isoDay(to)};
}

}  // namespace

// Administrators get every school. Anyone else gets each school where an active membership holds
// at least one follow-up role, listed once per school.
http::Response monitoringContext(http::Context& ctx) {
    json::array schools;
    auto admin = ctx.db.one(kIsAdmin, {ctx.userId()});
    if (admin && admin->boolean(0)) {
        for (const auto& r : ctx.db.query(kAllSchools).rows)
            schools.push_back(json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)}});
    } else {
        std::int64_t last = 0;
        for (const auto& r : ctx.db.query(kMyRoles, {ctx.userId()}).rows) {
            // `last` moves only when a school is added. So if a school's first row has a
            // non-follow-up role, a later follow-up row of the same school still adds it. The skip
            // assumes no school id is 0.
            if (r.integer(0) == last || !(access::roleFromCode(r.text(2)) & FollowUpRoles)) continue;
            last = r.integer(0);
            schools.push_back(json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)}});
        }
    }
    // Every follow-up role may start a session on behalf of a teacher (and so open the view).
    bool can = !schools.empty();
    // A single listed school is enough to set `canStartOnBehalf`.
    return http::ok(json::object{{"schools", std::move(schools)}, {"canStartOnBehalf", can}});
}

http::Response schoolSessions(http::Context& ctx) {
    auto schoolId = ctx.schoolId();  // decided by the route's rule
    auto [from, to] = range(ctx, schoolId);
    auto classroomId = ctx.queryId("classroomId").value_or(0);
    auto membershipId = ctx.queryId("membershipId").value_or(0);
    // `order` breaks ties between lines with the same date and start. It holds the session id for
    // sessions and the negated id for cancellations.
    struct Line {
        std::string date;
        std::int64_t start, order;
        json::object item;
    };
    std::vector<Line> lines;
    for (const auto& r : ctx.db.query(kSchoolSessions, {schoolId, from, to, classroomId, membershipId}).rows) {
        auto date = r.text(2);
        auto check = r.text(12);
        // The sort key uses the scheduled start minute, not the teacher's arrival.
        lines.push_back({date, r.integer(3), r.integer(0),
                         json::object{{"id", json::id(r.integer(0))},
                                      {"timetableId", json::id(r.integer(1))},
                                      {"sessionDate", date},
                                      {"scheduledStartTime", pedagogy::clockText(static_cast<int>(r.integer(3)))},
                                      {"scheduledEndTime", pedagogy::clockText(static_cast<int>(r.integer(4)))},
                                      {"teacher", fullName(r.text(5), r.text(6))},
                                      {"course", r.text(7)},
                                      {"classroom", r.text(8)},
                                      {"teacherArrivalTime", dateTimeOrNull(date, r.optInteger(9))},
                                      {"teacherDepartureTime", dateTimeOrNull(date, r.optInteger(10))},
                                      {"status", r.text(11)},
                                      {"startCheckStatus", check},
                                      {"startCheckLabel", presence::checkLabel(check)},
                                      {"startedBy", r.isNull(15) ? json::value(nullptr)
                                                                  : json::value(fullName(r.text(13), r.text(14)))}}});
    }
    // Cancelled occurrences are lines too (status `cancelled`); their id is not a session id.
    for (const auto& r : ctx.db.query(kSchoolCancellations, {schoolId, from, to, classroomId, membershipId}).rows) {
        auto date = r.text(2);
        // Negating the id sorts a cancellation before any session at the same date and start.
        // Among cancellations the higher id comes first (-7 before -3). The "cancelled-" prefix
        // keeps these ids from being mistaken for session ids.
        lines.push_back({date, r.integer(3), -r.integer(0),
                         json::object{{"id", "cancelled-" + std::to_string(r.integer(0))},
                                      {"timetableId", json::id(r.integer(1))},
                                      {"sessionDate", date},
                                      {"scheduledStartTime", pedagogy::clockText(static_cast<int>(r.integer(3)))},
                                      {"scheduledEndTime", pedagogy::clockText(static_cast<int>(r.integer(4)))},
                                      {"teacher", fullName(r.text(5), r.text(6))},
                                      {"course", r.text(7)},
                                      {"classroom", r.text(8)},
                                      {"teacherArrivalTime", nullptr},
                                      {"teacherDepartureTime", nullptr},
                                      {"status", "cancelled"},
                                      {"startCheckStatus", "not_checked"},
                                      {"startCheckLabel", presence::checkLabel("not_checked")},
                                      {"startedBy", nullptr}}});
    }
    // Merges the two unordered result sets. Comparing the dates as strings is chronological
    // because they are YYYY-MM-DD.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.date, a.start, a.order) < std::tie(b.date, b.start, b.order);
    });
    json::array items;
    for (auto& l : lines) items.push_back(std::move(l.item));
    // The normalised bounds are echoed, so a client that sent no range learns which day it got.
    return http::ok(json::object{{"items", std::move(items)}, {"from", from}, {"to", to}});
}

// A teacher who came without his phone: the staff start the session with his real arrival time,
// which is then locked. Refused when the occurrence already has a session (a late replay included).
http::Response startOnBehalf(http::Context& ctx) {
    const auto& b = ctx.body();
    auto slotId = json::optInteger(b, "timetableId");
    if (!slotId) throw unprocessable("Choisissez le créneau de la séance.", "timetableId");
    auto slot = pedagogy::findSlot(ctx.db, *slotId);
    if (!slot) throw notFound("Créneau introuvable.");
    // An unknown slot gives 404 before the role check. Role is then checked against the slot's own
    // school, before any date is read.
    access::requireSchoolRoles(ctx, slot->schoolId, FollowUpRoles);
    auto day = requireDate(json::optString(b, "sessionDate"), "sessionDate");
    auto date = isoDay(day);
    // Occurrences are keyed on the main slot, so naming a joint course's guest slot finds a
    // session already started through its main slot.
    auto main = mainSlot(ctx.db, *slot);
    // This check runs before requireStartable. A replay for an occurrence that already has a
    // session gets this 409, even if its date has since become unstartable.
    if (findOccurrence(ctx.db, main.id, date))
        throw conflict("Une séance existe déjà pour ce créneau à cette date : elle ne peut pas être démarrée une "
                       "seconde fois.");
    // `heldOffline` stays false, so a deleted slot is refused here.
    requireStartable(ctx.db, *slot, main, day, ctx.now);
    auto arrivalText = json::optString(b, "teacherArrivalTime").value_or("");
    // Unlike a teacher's own start, the staff must state the arrival time; an empty value is
    // refused like a missing one.
    if (arrivalText.empty()) throw unprocessable("Indiquez l'heure d'arrivée de l'enseignant.", "teacherArrivalTime");
    NewSession n;
    // Accepts "HH:MM", or a date-time whose date must equal the session date, and stores minutes
    // since midnight.
    n.arrival = readDateTime(arrivalText, date, "teacherArrivalTime");
    // Locking keeps the arrival time the staff entered, and `started_by_staff` marks how the
    // session began.
    n.locked = true;
    n.checkStatus = "started_by_staff";
    n.startedBy = ctx.userId();
    auto [id, made] = insertSession(ctx.db, main, date, n, ctx.now);
    // `made` is false when a concurrent request inserted the session between the check above and
    // this insert. The caller gets the same 409 either way.
    if (!made) throw conflict("Une séance existe déjà pour ce créneau à cette date : elle ne peut pas être démarrée une "
                              "seconde fois.");
    return http::created(json::object{{"message", "Séance démarrée pour l'enseignant"}, {"session", sessionJson(ctx.db, id)}});
}

http::Response completedSessions(http::Context& ctx) {
    // Teachers are named by membership, not by user, because each membership belongs to one
    // school.
    auto membershipId = ctx.queryId("membershipId");
    if (!membershipId) throw badRequest("Indiquez l'enseignant (membershipId).", "membershipId");
    auto m = ctx.db.one(kMembership, {*membershipId});
    if (!m) throw notFound("Enseignant introuvable.");
    // A teacher reads his own history; the school's follow-up staff read anyone's.
    if (m->integer(1) != ctx.userId()) access::requireSchoolRoles(ctx, m->integer(0), FollowUpRoles);
    // Summer sessions only with `summerCourse=1`, and only them then.
    const bool summer = summerRequested(ctx);
    // A summer history has no length limit, but both bounds still default to the school's today.
    auto [from, to] = range(ctx, m->integer(0), summer ? kUnboundedRange : kMaxRangeDays);
    json::array items;
    std::int64_t minutes = 0, present = 0, late = 0, absent = 0;
    // The summer flag is bound as the integer 0 or 1 that the query's `$4 = 1` compares against.
    for (const auto& r : ctx.db.query(kCompleted, {*membershipId, from, to, std::int64_t{summer ? 1 : 0}}).rows) {
        auto p = r.integer(7), l = r.integer(8), a = r.integer(9);
        present += p, late += l, absent += a;
        // Hours use the scheduled times, not arrival and departure. A session from 480 to 570 adds
        // 90 minutes, which hours() reports as 1.5.
        minutes += r.integer(3) - r.integer(2);
        items.push_back(json::object{
            {"id", json::id(r.integer(0))},
            {"sessionDate", r.text(1)},
            {"scheduledStartTime", pedagogy::clockText(static_cast<int>(r.integer(2)))},
            {"scheduledEndTime", pedagogy::clockText(static_cast<int>(r.integer(3)))},
            {"course", json::object{{"name", r.text(4)}}},
            {"classroom", json::object{{"fullName", r.text(5)}}},
            {"attendance", json::object{{"present", p}, {"late", l}, {"absent", a}, {"total", p + l + a}}},
            {"lessonContent", r.text(6)}});
    }
    // `sessionCount` is the number of completed sessions in the range. The attendance totals sum
    // the per-session counts above.
    auto count = static_cast<std::int64_t>(items.size());
    return http::ok(json::object{{"items", std::move(items)},
                                 {"statistics", json::object{{"sessionCount", count},
                                                             {"totalHours", hours(minutes)},
                                                             {"totalPresent", present},
                                                             {"totalLate", late},
                                                             {"totalAbsent", absent}}}});
}

}  // namespace norbela::classsessions
