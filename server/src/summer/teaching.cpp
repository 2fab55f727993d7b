// The summer courses as the class sessions read them: slots with their period, and the students of a
// summer class, each registration linked to a student of the school.
#include "summer/teaching.hpp"

#include "enrolment/students.hpp"

namespace norbela::summer {
namespace {

constexpr const char* kSlot =
    "SELECT s.id, s.period_id, p.school_id, p.year_id, s.summer_classroom_id, sc.classroom_id, s.course_id, "
    "s.membership_id, s.day_of_week, s.start_minute, s.end_minute, p.start_date, p.end_date FROM summer_course_slots s "
    "JOIN summer_course_periods p ON p.id = s.period_id JOIN summer_course_classrooms sc ON sc.id = s.summer_classroom_id "
    "WHERE s.id = $1";
constexpr const char* kUnlinked =
    "SELECT id FROM summer_course_registrations WHERE period_id = $1 AND status = 'active' AND student_id IS NULL "
    "ORDER BY id";
constexpr const char* kIdentity =
    "SELECT school_id, lastname, firstname, birth_date, student_id FROM summer_course_registrations WHERE id = $1";
constexpr const char* kLink = "UPDATE summer_course_registrations SET student_id = $2 WHERE id = $1 AND student_id IS NULL";
constexpr const char* kRoster =
    "SELECT st.id, r.id, st.firstname, st.lastname FROM summer_course_registrations r "
    "JOIN students st ON st.id = r.student_id WHERE r.summer_classroom_id = $1 AND r.status = 'active' "
    "ORDER BY LOWER(st.lastname), LOWER(st.firstname), st.id";

}  // namespace

std::optional<SlotRef> findSlot(store::Connection& db, std::int64_t slotId) {
    auto r = db.one(kSlot, {slotId});
    if (!r) return std::nullopt;
    return SlotRef{r->integer(0),  r->integer(1), r->integer(2), r->integer(3),
                   r->integer(4),  r->integer(5), r->integer(6), r->integer(7),
                   static_cast<int>(r->integer(8)), static_cast<int>(r->integer(9)), static_cast<int>(r->integer(10)),
                   r->text(11),    r->text(12)};
}

void linkStudent(store::Connection& db, std::int64_t registrationId, std::int64_t now) {
    auto r = db.one(kIdentity, {registrationId});
    if (!r || !r->isNull(4)) return;
    enrolment::NewStudent s;
    s.lastname = r->text(1);
    s.firstname = r->text(2);
    s.birthAt = r->text(3);  // "" when the child came without a birth date
    auto link = enrolment::findOrCreateStudent(db, r->integer(0), s, now);
    db.exec(kLink, {registrationId, link.studentId});
}

void linkStudents(store::Connection& db, std::int64_t periodId, std::int64_t now) {
    for (const auto& r : db.query(kUnlinked, {periodId}).rows) linkStudent(db, r.integer(0), now);
}

std::vector<ClassStudent> classRoster(store::Connection& db, std::int64_t summerClassroomId) {
    std::vector<ClassStudent> out;
    for (const auto& r : db.query(kRoster, {summerClassroomId}).rows)
        out.push_back({r.integer(0), r.integer(1), r.text(2), r.text(3)});
    return out;
}

}  // namespace norbela::summer
