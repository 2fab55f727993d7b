// The teacher's week on his dashboard (slots with this week's occurrences, approved extra sessions)
// and the class roster that the dashboard pre-loads for offline starts.
#include <map>
#include <set>

#include "common/errors.hpp"
#include "auth/access.hpp"
#include "core/schools.hpp"
#include "pedagogy/classrooms.hpp"
#include "sessions/internal.hpp"
#include "sessions/sessions.hpp"
#include "staff/teachers.hpp"

namespace norbela::classsessions {
namespace {

// Sessions of the week per slot: a joint course's session hangs on its main slot and shows on each of
// its slots.
constexpr const char* kWeekSessions =
    "SELECT t.id, s.session_date, s.id, s.status FROM class_sessions s JOIN timetable_entries t "
    "ON t.id = s.timetable_entry_id OR t.joint_main_id = s.timetable_entry_id "
    "WHERE s.membership_id = $1 AND s.session_date >= $2 AND s.session_date <= $3";
// Cancelled occurrences of the teacher's slots this week, attached like sessions: a cancellation
// on a joint course's main slot is reported for each of its slots. The filter is on the slot's
// membership, not on the cancellation.
constexpr const char* kWeekCancellations =
    "SELECT t.id, o.session_date FROM cancelled_occurrences o JOIN timetable_entries t "
    "ON t.id = o.timetable_entry_id OR t.joint_main_id = o.timetable_entry_id "
    "WHERE t.membership_id = $1 AND o.session_date >= $2 AND o.session_date <= $3";
// Only approved requests are read. Ordering by date, start minute and then id keeps the list
// chronological and stable.
constexpr const char* kWeekExtraSessions =
    "SELECT e.id, e.status, e.proposed_date, e.start_minute, e.end_minute, e.course_id, co.name, e.classroom_id, c.name, "
    "c.full_name, e.type, e.reason, e.description FROM extra_session_requests e JOIN courses co ON co.id = e.course_id "
    "JOIN classrooms c ON c.id = e.classroom_id WHERE e.membership_id = $1 AND e.status = 'approved' "
    "AND e.proposed_date >= $2 AND e.proposed_date <= $3 ORDER BY e.proposed_date, e.start_minute, e.id";
// Active registrations of the class in one year, sorted by name ignoring case. The student id
// breaks ties between namesakes.
constexpr const char* kClassRoster =
    "SELECT st.id, r.id, st.firstname, st.lastname FROM registrations r JOIN students st ON st.id = r.student_id "
    "WHERE r.year_id = $1 AND r.classroom_id = $2 AND r.status = 'active' "
    "ORDER BY LOWER(st.lastname), LOWER(st.firstname), st.id";
// An existence check: does the member have at least one non-deleted slot in this class for this
// year?
constexpr const char* kTeachesClass =
    "SELECT 1 FROM timetable_entries WHERE classroom_id = $1 AND academic_year_id = $2 AND membership_id = $3 "
    "AND deleted_at IS NULL LIMIT 1";

// Every type other than "rattrapage" is labelled as tutorials.
std::string typeLabel(const std::string& type) { return type == "rattrapage" ? "Rattrapage" : "Travaux dirigés"; }

}  // namespace

// Works on day numbers, with weekday 1 for Monday through 7 for Sunday. For example, if today is
// day 20000 and a Wednesday (weekday 3), then monday is 19998 and the week runs from 19998 to
// 20004.
void fillTeacherWeek(store::Connection& db, json::object& answer, std::int64_t schoolId, std::int64_t membershipId,
                     std::int64_t now) {
    auto todayText = core::schoolToday(db, schoolId, now);
    auto today = *dayNumber(todayText);
    auto monday = today - (weekday(today) - 1);
    auto from = isoDay(monday), to = isoDay(monday + 6);
    answer["today"] = todayText;
    answer["week"] = json::object{{"from", from}, {"to", to}};
    json::array timetable, extra;
    // Without a current academic year the timetable stays empty, but today, week and the extra
    // sessions are still filled.
    auto year = core::currentAcademicYear(db);
    if (year) {
        auto yearId = std::stoll(std::string(year->at("id").as_string()));
        // Keys are strings because slot ids from membershipSlots are JSON strings; query ids go
        // through to_string so the lookups match. If two sessions map to the same slot and date,
        // the last row read wins.
        std::map<std::pair<std::string, std::string>, json::object> sessions;  // (slot id, date) -> {id, status}
        for (const auto& r : db.query(kWeekSessions, {membershipId, from, to}).rows)
            sessions[{std::to_string(r.integer(0)), r.text(1)}] =
                json::object{{"id", json::id(r.integer(2))}, {"status", r.text(3)}};
        std::set<std::pair<std::string, std::string>> cancelled;
        for (const auto& r : db.query(kWeekCancellations, {membershipId, from, to}).rows)
            cancelled.insert({std::to_string(r.integer(0)), r.text(1)});
        // Each slot is decorated in place and then moved into the answer. Its date this week is
        // monday + dayOfWeek - 1, so dayOfWeek 5 gives monday + 4, a Friday. A start or end time
        // that does not parse reads as minute 0.
        for (auto& v : pedagogy::membershipSlots(db, membershipId, yearId)) {
            auto& slot = v.as_object();
            auto id = std::string(slot.at("id").as_string());
            auto start = pedagogy::parseClock(std::string(slot.at("startTime").as_string())).value_or(0);
            auto end = pedagogy::parseClock(std::string(slot.at("endTime").as_string())).value_or(0);
            auto date = isoDay(monday + slot.at("dayOfWeek").to_number<std::int64_t>() - 1);
            slot["hoursNumber"] = hours(end - start);
            slot["sessionDate"] = date;
            auto s = sessions.find({id, date});
            // The session is null when the occurrence was never started. The cancelled flag is set
            // separately, so a slot can show both a session and a cancellation.
            slot["session"] = s == sessions.end() ? json::value(nullptr) : json::value(s->second);
            slot["cancelled"] = cancelled.count({id, date}) > 0;
            timetable.push_back(std::move(v));
        }
    }
    // Extra sessions are read even without a current year; they are bounded only by the week's
    // dates. statusLabel is fixed because only approved rows are read.
    for (const auto& r : db.query(kWeekExtraSessions, {membershipId, from, to}).rows) {
        auto type = r.text(10);
        extra.push_back(json::object{
            {"id", json::id(r.integer(0))},
            {"status", r.text(1)},
            {"statusLabel", "Approuvée"},
            {"proposedDate", r.text(2)},
            {"startTime", pedagogy::clockText(static_cast<int>(r.integer(3)))},
            {"endTime", pedagogy::clockText(static_cast<int>(r.integer(4)))},
            {"course", json::object{{"id", json::id(r.integer(5))}, {"name", r.text(6)}}},
            {"classroom", json::object{{"id", json::id(r.integer(7))}, {"name", r.text(8)}, {"fullName", r.text(9)}}},
            {"type", type},
            {"typeLabel", typeLabel(type)},
            {"reason", r.text(11)},
            {"description", json::textOrNull(r.optText(12))}});
    }
    answer["timetable"] = std::move(timetable);
    answer["extraSessions"] = std::move(extra);
}

// The class roster: the school's staff, and the teachers who teach the class this year. With
// `timetableId` (a slot of the class), the roster of that slot's sessions: its sub-group only, or
// every class of a joint course.
http::Response classStudents(http::Context& ctx) {
    auto c = pedagogy::findClassroom(ctx.db, ctx.idParam("id"));
    if (!c) throw notFound("Classe introuvable.");
    auto a = access::requireSchoolRoles(ctx, c->schoolId, access::StaffRoles | access::Teacher);
    // staff covers admins and any staff role. A caller who is only a teacher falls through to the
    // ownership checks below.
    bool staff = a.admin || (a.roles & access::StaffRoles);
    // A summer slot's roll call: the students of its summer class.
    if (summerRequested(ctx)) return summerClassStudents(ctx, c->id, staff, a.membershipId);
    // The year from the query applies only to the whole-class roster and the teaching check. The
    // slot roster below does not use it.
    auto year = staff::yearFromQuery(ctx);
    json::array items;
    auto add = [&](std::int64_t student, std::int64_t registration, const std::string& first, const std::string& last) {
        items.push_back(json::object{{"id", json::id(student)},
                                     {"firstname", first},
                                     {"lastname", last},
                                     {"registrationId", json::id(registration)}});
    };
    // The roster is taken from the slot's main slot, so a slot of a joint course lists the
    // students of every class of the course. A teacher must own the requested slot itself, not its
    // main slot.
    if (auto slotId = ctx.queryId("timetableId")) {
        auto slot = pedagogy::findSlot(ctx.db, *slotId);
        if (!slot || slot->classroomId != c->id) throw notFound("Créneau introuvable dans cette classe.");
        if (!staff && a.membershipId != slot->membershipId) throw forbidden("Ce créneau ne vous est pas attribué.");
        for (const auto& s : sessionRoster(ctx.db, mainSlot(ctx.db, *slot))) add(s.studentId, s.registrationId, s.firstname, s.lastname);
        return http::ok(json::object{{"items", std::move(items)}});
    }
    // Without a slot, a teacher needs at least one live slot in the class for the chosen year. A
    // caller with no membership is refused.
    if (!staff && !(a.membershipId && ctx.db.one(kTeachesClass, {c->id, year.id, *a.membershipId})))
        throw forbidden("Vous n'enseignez pas dans cette classe.");
    for (const auto& r : ctx.db.query(kClassRoster, {year.id, c->id}).rows) add(r.integer(0), r.integer(1), r.text(2), r.text(3));
    return http::ok(json::object{{"items", std::move(items)}});
}

}  // namespace norbela::classsessions
