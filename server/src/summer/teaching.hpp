#pragma once
// What the class sessions read of the summer courses: a summer slot with its period, and the students of
// a summer class (its active registrations, each linked to a student of the school).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace norbela::summer {

struct SlotRef {
    std::int64_t id = 0, periodId = 0, schoolId = 0, yearId = 0, summerClassroomId = 0, classroomId = 0, courseId = 0,
                 membershipId = 0;
    int dayOfWeek = 0, startMinute = 0, endMinute = 0;
    std::string periodStart, periodEnd;  // YYYY-MM-DD
};
std::optional<SlotRef> findSlot(store::Connection& db, std::int64_t slotId);

// Links every active registration of the period that names no student yet (see linkStudent).
void linkStudents(store::Connection& db, std::int64_t periodId, std::int64_t now);
// Links the registration to the school's student with the same identity (folded names and birth date),
// else to a new student made for the child; does nothing when it is already linked.
void linkStudent(store::Connection& db, std::int64_t registrationId, std::int64_t now);

// The students of a summer class: its active registrations (linked ones), by last name then first name.
struct ClassStudent {
    std::int64_t studentId = 0, registrationId = 0;  // registrationId: the summer registration
    std::string firstname, lastname;
};
std::vector<ClassStudent> classRoster(store::Connection& db, std::int64_t summerClassroomId);

// Assessments and exercises of summer courses are filed under the summer period's own grading period
// (`grading_periods.kind` 'summer', linked by `summer_course_periods.grading_period_id`).
// Makes (or brings up to date) the grading period of the summer period; answers its id.
std::int64_t syncGradingPeriod(store::Connection& db, std::int64_t summerPeriodId);
// After a summer period is deleted: its grading period goes too unless assessments or exercises name it.
void dropGradingPeriod(store::Connection& db, std::int64_t gradingPeriodId);
// The summer period whose grading period this is, if it is one.
std::optional<std::int64_t> summerPeriodOfGrading(store::Connection& db, std::int64_t gradingPeriodId);
// The membership has a summer slot of the period in that school class (and course, when given).
bool teachesSummerClass(store::Connection& db, std::int64_t membershipId, std::int64_t summerPeriodId,
                        std::int64_t classroomId, std::optional<std::int64_t> courseId);
// The membership has a summer slot in that school class in the summer period of the year.
bool teachesSummerClassInYear(store::Connection& db, std::int64_t membershipId, std::int64_t classroomId, std::int64_t yearId);
// The students of the summer class of that school class in the period (see classRoster).
std::vector<ClassStudent> periodClassRoster(store::Connection& db, std::int64_t summerPeriodId, std::int64_t classroomId);

}  // namespace norbela::summer
