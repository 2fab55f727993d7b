// The summer courses as the class sessions read them: slots with their period, and the students of a
// summer class, each registration linked to a student of the school.
#include "summer/teaching.hpp"

#include "enrolment/students.hpp"

namespace norbela::summer {
namespace {

// SlotRef in findSlot reads these columns by position, so their order here must stay in step with
// it.
constexpr const char* kSlot =
    "SELECT s.id, s.period_id, p.school_id, p.year_id, s.summer_classroom_id, sc.classroom_id, s.course_id, "
    "s.membership_id, s.day_of_week, s.start_minute, s.end_minute, p.start_date, p.end_date FROM summer_course_slots s "
    "JOIN summer_course_periods p ON p.id = s.period_id JOIN summer_course_classrooms sc ON sc.id = s.summer_classroom_id "
    "WHERE s.id = $1";
// Registrations are returned in id order, so students are linked or created in registration order.
constexpr const char* kUnlinked =
    "SELECT id FROM summer_course_registrations WHERE period_id = $1 AND status = 'active' AND student_id IS NULL "
    "ORDER BY id";
constexpr const char* kIdentity =
    "SELECT school_id, lastname, firstname, birth_date, student_id FROM summer_course_registrations WHERE id = $1";
// The student_id IS NULL guard keeps a registration that is already linked from being relinked.
constexpr const char* kLink = "UPDATE summer_course_registrations SET student_id = $2 WHERE id = $1 AND student_id IS NULL";
// The inner join leaves out registrations not yet linked to a student. Names are sorted
// case-insensitively, with the student id breaking ties.
constexpr const char* kRoster =
    "SELECT st.id, r.id, st.firstname, st.lastname FROM summer_course_registrations r "
    "JOIN students st ON st.id = r.student_id WHERE r.summer_classroom_id = $1 AND r.status = 'active' "
    "ORDER BY LOWER(st.lastname), LOWER(st.firstname), st.id";

constexpr const char* kPeriodRow =
    "SELECT school_id, year_id, start_date, end_date, grading_period_id FROM summer_course_periods WHERE id = $1";
// The year's existing summer grading period of the school is reused when the summer period has
// none linked.
constexpr const char* kSummerGrading =
    "SELECT id FROM grading_periods WHERE academic_year_id = $1 AND school_id = $2 AND kind = 'summer'";
constexpr const char* kInsertGrading =
    "INSERT INTO grading_periods (academic_year_id, school_id, name, position, start_date, end_date, kind) "
    "VALUES ($1, $2, 'Cours de vacances', 100, $3, $4, 'summer') RETURNING id";
constexpr const char* kUpdateGrading = "UPDATE grading_periods SET start_date = $2, end_date = $3 WHERE id = $1";
constexpr const char* kLinkGrading = "UPDATE summer_course_periods SET grading_period_id = $2 WHERE id = $1";
// Only a summer-kind row with no assessment, no exercise and no summer period pointing at it is
// deleted. Otherwise the statement changes nothing and reports no error.
constexpr const char* kDropGrading =
    "DELETE FROM grading_periods WHERE id = $1 AND kind = 'summer' AND NOT EXISTS (SELECT 1 FROM assessments a "
    "WHERE a.period_id = $1) AND NOT EXISTS (SELECT 1 FROM exercises e WHERE e.period_id = $1) "
    "AND NOT EXISTS (SELECT 1 FROM summer_course_periods p WHERE p.grading_period_id = $1)";
constexpr const char* kPeriodOfGrading = "SELECT id FROM summer_course_periods WHERE grading_period_id = $1";
// A $4 of 0 matches any course.
constexpr const char* kTeachesSummerClass =
    "SELECT 1 FROM summer_course_slots s JOIN summer_course_classrooms sc ON sc.id = s.summer_classroom_id "
    "WHERE s.period_id = $1 AND s.membership_id = $2 AND sc.classroom_id = $3 AND ($4 = 0 OR s.course_id = $4) LIMIT 1";
constexpr const char* kTeachesInYear =
    "SELECT 1 FROM summer_course_slots s JOIN summer_course_classrooms sc ON sc.id = s.summer_classroom_id "
    "JOIN summer_course_periods p ON p.id = s.period_id WHERE p.year_id = $1 AND s.membership_id = $2 "
    "AND sc.classroom_id = $3 LIMIT 1";
constexpr const char* kEntryOfClassroom =
    "SELECT id FROM summer_course_classrooms WHERE period_id = $1 AND classroom_id = $2";

}  // namespace

// The id is taken from the period's own link, else from the year's summer grading period for the
// school, else from a newly inserted row. The dates are then always copied and the link rewritten,
// so calling this again after the period's dates change moves the grading period's dates too. It
// returns 0 for an unknown summer period.
std::int64_t syncGradingPeriod(store::Connection& db, std::int64_t summerPeriodId) {
    auto p = db.one(kPeriodRow, {summerPeriodId});
    if (!p) return 0;
    std::int64_t id = 0;
    if (!p->isNull(4)) id = p->integer(4);
    else if (auto g = db.one(kSummerGrading, {p->integer(1), p->integer(0)})) id = g->integer(0);
    else id = db.query(kInsertGrading, {p->integer(1), p->integer(0), p->text(2), p->text(3)}).first().integer(0);
    db.exec(kUpdateGrading, {id, p->text(2), p->text(3)});
    db.exec(kLinkGrading, {summerPeriodId, id});
    return id;
}

// This must run after the summer period row is gone, because while it still links the grading
// period the NOT EXISTS check keeps the row.
void dropGradingPeriod(store::Connection& db, std::int64_t gradingPeriodId) { db.exec(kDropGrading, {gradingPeriodId}); }

std::optional<std::int64_t> summerPeriodOfGrading(store::Connection& db, std::int64_t gradingPeriodId) {
    auto r = db.one(kPeriodOfGrading, {gradingPeriodId});
    return r ? std::optional(r->integer(0)) : std::nullopt;
}

bool teachesSummerClass(store::Connection& db, std::int64_t membershipId, std::int64_t summerPeriodId,
                        std::int64_t classroomId, std::optional<std::int64_t> courseId) {
    // An empty courseId becomes 0, which matches a slot of any course.
    return db.one(kTeachesSummerClass, {summerPeriodId, membershipId, classroomId, courseId.value_or(0)}).has_value();
}

bool teachesSummerClassInYear(store::Connection& db, std::int64_t membershipId, std::int64_t classroomId, std::int64_t yearId) {
    return db.one(kTeachesInYear, {yearId, membershipId, classroomId}).has_value();
}

std::vector<ClassStudent> periodClassRoster(store::Connection& db, std::int64_t summerPeriodId, std::int64_t classroomId) {
    auto entry = db.one(kEntryOfClassroom, {summerPeriodId, classroomId});
    // The result is empty when the classroom has no entry in that summer period.
    return entry ? classRoster(db, entry->integer(0)) : std::vector<ClassStudent>{};
}

std::optional<SlotRef> findSlot(store::Connection& db, std::int64_t slotId) {
    auto r = db.one(kSlot, {slotId});
    if (!r) return std::nullopt;
    // day_of_week and the minutes are narrowed to int, and the period dates stay as text.
    return SlotRef{r->integer(0),  r->integer(1), r->integer(2), r->integer(3),
                   r->integer(4),  r->integer(5), r->integer(6), r->integer(7),
                   static_cast<int>(r->integer(8)), static_cast<int>(r->integer(9)), static_cast<int>(r->integer(10)),
                   r->text(11),    r->text(12)};
}

void linkStudent(store::Connection& db, std::int64_t registrationId, std::int64_t now) {
    auto r = db.one(kIdentity, {registrationId});
    // Unknown registrations and registrations already linked are left untouched.
    if (!r || !r->isNull(4)) return;
    enrolment::NewStudent s;
    s.lastname = r->text(1);
    s.firstname = r->text(2);
    s.birthAt = r->text(3);  // "" when the child came without a birth date
    // The student is found or created in the registration's own school, then linked through the
    // guarded update.
    auto link = enrolment::findOrCreateStudent(db, r->integer(0), s, now);
    db.exec(kLink, {registrationId, link.studentId});
}

void linkStudents(store::Connection& db, std::int64_t periodId, std::int64_t now) {
    // Each registration is linked on its own, with one lookup and one update per unlinked row.
    for (const auto& r : db.query(kUnlinked, {periodId}).rows) linkStudent(db, r.integer(0), now);
}

// Only registrations already linked to a student appear, so linkStudents must run first for newly
// registered children to show up.
std::vector<ClassStudent> classRoster(store::Connection& db, std::int64_t summerClassroomId) {
    std::vector<ClassStudent> out;
    for (const auto& r : db.query(kRoster, {summerClassroomId}).rows)
        out.push_back({r.integer(0), r.integer(1), r.text(2), r.text(3)});
    return out;
}

}  // namespace norbela::summer
