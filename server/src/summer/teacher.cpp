// The teacher's summer courses: his membership in the school, the summer period of the year in
// progress and his slots in it (the teacher workspace's summer views read them).
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "pedagogy/timetables.hpp"
#include "summer/internal.hpp"

namespace norbela::summer {
namespace {

// The caller's active teacher memberships, oldest first; $2 a school or null for any.
constexpr const char* kTeacherMemberships =
    "SELECT m.id, m.school_id FROM memberships m WHERE m.user_id = $1 AND m.status = 'active' "
    "AND (CAST($2 AS BIGINT) IS NULL OR m.school_id = CAST($2 AS BIGINT)) AND EXISTS (SELECT 1 FROM membership_roles r "
    "WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER') ORDER BY m.created_at, m.id LIMIT 1";
// Slots are filtered to one membership in one period and ordered by weekday, start minute and then
// id.
constexpr const char* kSlots =
    "SELECT s.id, s.day_of_week, s.start_minute, s.end_minute, co.id, co.name, c.id, c.name, c.full_name "
    "FROM summer_course_slots s JOIN courses co ON co.id = s.course_id "
    "JOIN summer_course_classrooms sc ON sc.id = s.summer_classroom_id JOIN classrooms c ON c.id = sc.classroom_id "
    "WHERE s.period_id = $1 AND s.membership_id = $2 ORDER BY s.day_of_week, s.start_minute, s.id";

constexpr const char* kGradingPeriod = "SELECT grading_period_id FROM summer_course_periods WHERE id = $1";

// The handler answers 200 with false, null or empty defaults whenever the caller has no teacher
// membership, there is no year in progress or his school has no summer period that year.
http::Response teacherSummerCourses(http::Context& ctx) {
    auto asked = ctx.queryId("schoolId");
    auto m = ctx.db.one(kTeacherMemberships, {ctx.userId(), asked ? store::Param{*asked} : store::Param{nullptr}});
    // Only an explicit schoolId in which the caller holds no active teacher membership is refused.
    // Without schoolId, the oldest such membership in any school is used.
    if (!m && asked) throw forbidden("Vous n'avez pas accès à l'espace enseignant.");
    json::object out{{"hasSummerCourses", false}, {"period", nullptr}, {"membership", nullptr}, {"timetable", json::array{}}};
    if (!m) return http::ok(out);
    out["membership"] = json::object{{"id", json::id(m->integer(0))}};
    auto year = core::currentAcademicYear(ctx.db);
    // The year's id is read as a JSON string and converted with std::stoll. The period is looked
    // up in the school of the chosen membership.
    auto period = year ? periodOfYear(ctx.db, m->integer(1), std::stoll(std::string(year->at("id").as_string()))) : std::nullopt;
    if (!period) return http::ok(out);
    // `id` is the grading period that the summer assessments and exercises are filed under.
    auto grading = ctx.db.one(kGradingPeriod, {period->id});
    // id is null while the summer period has no linked grading period. summerPeriodId always
    // carries the period's own id.
    out["period"] = json::object{{"id", grading && !grading->isNull(0) ? json::id(grading->integer(0)) : json::value(nullptr)},
                                 {"summerPeriodId", json::id(period->id)},
                                 {"startDate", period->startDate},
                                 {"endDate", period->endDate}};
    json::array slots;
    for (const auto& r : ctx.db.query(kSlots, {period->id, m->integer(0)}).rows)
        slots.push_back(json::object{
            {"id", json::id(r.integer(0))},
            {"dayOfWeek", r.integer(1)},
            {"startTime", pedagogy::clockText(static_cast<int>(r.integer(2)))},
            {"endTime", pedagogy::clockText(static_cast<int>(r.integer(3)))},
            {"course", json::object{{"id", json::id(r.integer(4))}, {"name", r.text(5)}}},
            {"classroom", json::object{{"id", json::id(r.integer(6))}, {"name", r.text(7)}, {"fullName", r.text(8)}}}});
    // The period is still reported when the teacher has no slot in it, but hasSummerCourses is
    // then false.
    out["hasSummerCourses"] = !slots.empty();
    out["timetable"] = std::move(slots);
    return http::ok(out);
}

}  // namespace

void registerTeacherRoutes(http::Router& r) {
    // The route checks only that the caller is signed in. The handler narrows the answer to the
    // caller's own teacher memberships.
    r.get("/api/teacher/summer-courses", http::signedIn("the caller's own teacher memberships"), teacherSummerCourses);
}

}  // namespace norbela::summer
