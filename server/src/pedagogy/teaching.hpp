#pragma once
// What programmes, exercises and punishments share: the class a path names, the teacher acting for
// his own membership and teaching the class, the class's students, the parents of students, dates.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/context.hpp"
#include "http/router.hpp"

namespace norbela::pedagogy {

struct ClassRef {
    std::int64_t id = 0, schoolId = 0;
    std::string name, fullName;
};
// The class with that id (404 "Classe introuvable." otherwise).
ClassRef requireClass(store::Connection& db, std::int64_t classroomId);

// The year whose programmes, exercises and punishments are made now: the year in progress.
std::int64_t teachingYear(store::Connection& db);

// The caller acts for `membershipId` and it is his own active teacher membership in `schoolId`
// (403 otherwise, an administrator included: the record must name its teacher).
void requireOwnTeacherMembership(http::Context& ctx, std::int64_t schoolId, std::int64_t membershipId);

// The membership has a live slot of the year in the class (joint guest slots included), of that course
// when one is given.
bool teachesClass(store::Connection& db, std::int64_t membershipId, std::int64_t classroomId,
                  std::optional<std::int64_t> courseId, std::int64_t yearId);

// A teacher's new record in a class, from the body: `classroomId` (422 "Sélectionnez une classe"), with
// `WithCourse::Yes` also `courseId` (422 "Sélectionnez une matière"), `membershipId` (400); the class
// (404); the caller acting for his own teacher membership (403), which teaches the class in the year
// in progress, that course when one is asked (403).
enum class WithCourse { No, Yes };
struct TeachingIn {
    ClassRef classroom;
    std::optional<std::int64_t> courseId;
    std::int64_t membershipId = 0, yearId = 0;
};
TeachingIn requireTeachingIn(http::Context& ctx, const json::object& body, WithCourse course);

// Only the teacher who recorded a record changes it (an administrator too): 403 `refusal` otherwise.
// The route has decided the caller's roles in the record's school already.
void requireAuthor(http::Context& ctx, std::int64_t authorUserId, const std::string& refusal);

// Reads of a class's teaching records: the school's staff (StaffRoles), an administrator, or a teacher
// with a live slot in the class this year (of that course when one is given). 403 otherwise.
void requireClassReader(http::Context& ctx, const ClassRef& c, std::optional<std::int64_t> courseId);

// The active registrations of the year in the class, by last name, first name.
struct ClassStudentRef {
    std::int64_t studentId = 0;
    std::string firstname, lastname;
};
std::vector<ClassStudentRef> classStudents(store::Connection& db, std::int64_t classroomId, std::int64_t yearId);

// Notifies each parent of the student (student_parents) once, in the caller's transaction.
void notifyParents(store::Connection& db, std::int64_t studentId, const std::string& type, const std::string& title,
                   const std::string& message, std::int64_t now);

// A number or null, as a statement parameter.
inline store::Param optNumber(const std::optional<std::int64_t>& v) { return v ? store::Param{*v} : store::Param{nullptr}; }

// A calendar date "YYYY-MM-DD" that exists (2027-02-30 does not).
bool validDate(const std::string& text);
// A required date of the body: 422 naming `field` when absent or not a real date.
std::string requireDate(const json::object& body, const std::string& field, const std::string& label);
// The optional fields of a record, from the body over the stored value (absent = unchanged; null or
// empty = none). A description is `max` bytes at most (422); a due date is a real date on or after
// `date` (422, `beforeDate` when it precedes it).
std::optional<std::string> readDescription(const json::object& body, std::optional<std::string> stored,
                                           std::size_t max = 2000);
std::optional<std::string> readDueDate(const json::object& body, std::optional<std::string> stored,
                                       const std::string& date, const std::string& beforeDate);
// "2027-02-10" -> "10/02/2027".
std::string frenchDate(const std::string& isoDate);

void registerProgrammeRoutes(http::Router& r);
void registerExerciseRoutes(http::Router& r);
void registerPunishmentRoutes(http::Router& r);

}  // namespace norbela::pedagogy
