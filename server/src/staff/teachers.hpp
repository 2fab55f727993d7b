#pragma once
// Teachers of a school: shared rules for the teacher list, the registration of a teacher (from the
// direction's wizard or from an approved application) and draft contracts.
#include <optional>
#include <string>
#include <vector>

#include "core/access.hpp"
#include "http/context.hpp"

namespace norbela::staff {

// Roles that may add teachers, edit their identity and courses, and look up platform users.
inline constexpr access::RoleSet TeacherAdminRoles = access::DirectionRoles | access::Dean | access::Secretary;

// "0197000000", "2290197000000", "+229 01 97 00 00 00" -> "2290197000000"; nullopt when the number is
// not 01 followed by 8 digits (with or without the 229 prefix).
std::optional<std::string> normalisePhone(const std::string& raw);
bool emailShape(const std::string& e);
// 'YYYY-MM-DD' with a real calendar date.
bool isoDate(const std::string& d);

struct ContractRequest {
    std::string type;  // permanent | vacataire | ape
    std::string startDate;
    std::optional<std::int64_t> salary;
    std::vector<int> paidMonths;
};
// Reads contractType/startDate/salary/paidMonths of a body; nothing when no type is given.
std::optional<ContractRequest> readContract(const json::object& body, const std::string& today);
// Creates a draft contract for the membership; answers its reference.
std::string createDraftContract(http::Context& ctx, std::int64_t schoolId, std::int64_t membershipId,
                                std::optional<std::int64_t> yearId, const ContractRequest& c);

struct TeacherInput {
    std::string firstname, lastname, email, phone, npi;  // phone normalised, email lower case
    std::string educationLevel, diploma, subjects;
    std::int64_t yearsOfExperience = 0;
    std::optional<std::string> birthDate, gender, address;
};

struct Enrolment {
    std::int64_t membershipId = 0;
    std::int64_t userId = 0;
    bool isNewUser = false;
};

// Reads and checks the teacher fields of a registration body (phone normalised, e-mail lower case).
TeacherInput readTeacherInput(const json::object& body);

// Finds the platform user by NPI and e-mail (refusing two different users), or creates one without a
// usable password (a link to choose one is mailed after commit); then gives him ROLE_TEACHER in the
// school and attaches him to the year. Refuses a teacher already attached to that year.
Enrolment enrolTeacher(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const TeacherInput& in);

// Replaces the courses a teacher teaches (ids checked).
void setCourses(http::Context& ctx, std::int64_t membershipId, const std::vector<std::int64_t>& courseIds);
std::vector<std::int64_t> readIdList(const json::object& body, std::string_view field);

// One SchoolTeacher record of a school and year.
json::object teacherJson(store::Connection& db, std::int64_t membershipId, std::int64_t yearId);
// The school owning a teacher membership (404 when it is not a teacher's membership).
std::int64_t teacherSchool(http::Context& ctx, std::int64_t membershipId);

// The year asked with ?yearId=, else the year in progress (404 when unknown, 422 when none exists).
struct Year {
    std::int64_t id = 0;
    std::string label;
};
Year yearFromQuery(http::Context& ctx);
Year yearById(store::Connection& db, std::int64_t id);
Year currentYear(store::Connection& db);

std::string educationLevelLabel(const std::string& code);
bool validEducationLevel(const std::string& code);
std::string genderLabel(const std::string& code);

// School name, for mails and notifications.
std::string schoolName(store::Connection& db, std::int64_t schoolId);
// Sends a plain mail after the request's transaction commits.
void mailAfterCommit(http::Context& ctx, const std::string& to, const std::string& subject, const std::string& text);

}  // namespace norbela::staff
