#pragma once
// What the files of the grading subsystem share: decimals in hundredths, the policy of a class, the
// access of a teacher to a class and course, and the handlers that register.cpp lists.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grading/formula.hpp"
#include "http/context.hpp"

namespace norbela::grading {

// Grades, maximum grades, coefficients and passing averages travel as JSON numbers with two
// decimals at most and are kept in hundredths. Absent or null -> nothing; another type -> 400;
// more decimals, a negative value or one above `max` (hundredths) -> 422 naming `field`.
std::optional<std::int64_t> optHundredths(const json::object& o, std::string_view field, std::string_view label,
                                          std::int64_t max);
std::optional<std::int64_t> hundredthsOf(const json::value& v, std::string_view field, std::string_view label,
                                         std::int64_t max);
json::value decimal(std::int64_t hundredths);
// "12", "12,5", "9,75": hundredths as French messages write them.
std::string decimalText(std::int64_t hundredths);
// A computed value on the wire: an integer when whole, else the number.
json::value number(double v);
inline json::value decimalOrNull(std::optional<std::int64_t> h) { return h ? decimal(*h) : json::value(nullptr); }

// The top of a scale: 10 for numerical_10, 20 for the others (competency and letter are averaged on 20).
double scaleMax(const std::string& gradeScale);

struct Category {
    std::int64_t id = 0;
    std::string name, slug;
    std::int64_t defaultMaxGrade = 0, defaultCoefficient = 0;  // hundredths
};
struct Policy {
    std::int64_t id = 0, schoolId = 0, yearId = 0;
    std::string name, gradeScale, formula;
    std::optional<std::int64_t> passingGrade;  // hundredths
    std::vector<Category> categories;          // in order
    std::vector<std::string> slugs() const;
};
std::optional<Policy> findPolicy(store::Connection& db, std::int64_t policyId);
// The policy of the class's level in `yearId`, if any.
std::optional<Policy> classPolicy(store::Connection& db, std::int64_t classroomId, std::int64_t yearId);
json::object categoryJson(const Category& c);

// The class's school and the caller's roles there; the caller must be an administrator, hold a
// PedagogyLeadRoles role in that school ("staff" = true), or be a teacher whose own membership
// teaches the class (and `courseId` when given) in live slots of `yearId`; 403 otherwise.
struct ClassAccess {
    std::int64_t schoolId = 0;
    std::optional<std::int64_t> membershipId;
    bool staff = false;
};
ClassAccess requireClassAccess(http::Context& ctx, std::int64_t classroomId, std::int64_t yearId,
                               std::optional<std::int64_t> courseId);

struct Period {
    std::int64_t id = 0, yearId = 0;
    std::optional<std::int64_t> schoolId;
    std::string name, startDate, endDate;
    std::optional<std::int64_t> summerPeriodId;  // the summer courses' period this grading period is for
};
// The access above for a record of that period: for a summer period, a teacher must hold a summer slot of
// it in the class (and course); the pedagogy staff pass as above.
ClassAccess requirePeriodClassAccess(http::Context& ctx, std::int64_t classroomId, const Period& period,
                                     std::optional<std::int64_t> courseId);
// Whether `membershipId` teaches the course to the class in that period (summer slots for a summer period).
bool teachesInPeriod(store::Connection& db, std::int64_t membershipId, std::int64_t classroomId, std::int64_t courseId,
                     const Period& period);
std::optional<Period> findPeriod(store::Connection& db, std::int64_t periodId);
// The periods a school's classes are graded in during a year: the year's terms and the school's own.
std::vector<Period> schoolPeriods(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);
// The year's terms for every academic year that has none yet.
void ensureTerms(store::Connection& db);

// Handlers: policies.cpp
http::Response listPolicies(http::Context& ctx);
http::Response savePolicy(http::Context& ctx);
http::Response deletePolicy(http::Context& ctx);
http::Response testFormula(http::Context& ctx);
http::Response classPolicyContext(http::Context& ctx);
// assessments.cpp
http::Response listAssessments(http::Context& ctx);
http::Response createAssessment(http::Context& ctx);
http::Response updateAssessment(http::Context& ctx);
http::Response deleteAssessment(http::Context& ctx);
http::Response gradeSheet(http::Context& ctx);
http::Response saveGrades(http::Context& ctx);
// averages handler: averages_routes.cpp
http::Response classAveragesAnswer(http::Context& ctx);

}  // namespace norbela::grading
