#pragma once
// Teachers of a school: shared rules for the teacher list, the registration of a teacher (from the
// direction's wizard or from an approved application) and draft contracts.
#include <optional>
#include <string>
#include <vector>

#include "auth/access.hpp"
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
    // phone normalised, email lower case; email or npi may be empty when the other one names an
    // existing account (a new account needs both).
    std::string firstname, lastname, email, phone, npi;
    std::string educationLevel, diploma, subjects;
    std::int64_t yearsOfExperience = 0;
    std::optional<std::string> birthDate, gender, address;
    // The person asked to join (an application): no separate notice when his application's e-mail is
    // the account's own.
    bool ownerAsked = false;
    // Added by a spreadsheet import: a new account still gets its set-password link, the owner of an
    // existing one is not told by mail.
    bool quiet = false;
};

struct Enrolment {
    std::int64_t membershipId = 0;
    std::int64_t userId = 0;
    bool isNewUser = false;
    std::vector<std::string> unknownSubjects;  // typed subjects that name no course of the catalogue
};

// Reads and checks the teacher fields of a registration body (phone normalised, e-mail lower case).
TeacherInput readTeacherInput(const json::object& body);

// Finds the platform user by NPI and e-mail (refusing two different users), or creates one without a
// usable password (a link to choose one is mailed after commit); then gives him ROLE_TEACHER in the
// school and attaches him to the year. Refuses a teacher already attached to that year. The owner of
// an existing account is told by mail that the school added him. The typed subjects that name courses
// of the catalogue become the teacher's courses (added to those he has).
Enrolment enrolTeacher(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const TeacherInput& in);

// The courses named by a free-text list of subjects ("Mathématiques, physique chimie"): parts split on
// , ; / and new lines, compared with the catalogue's names without case, accents, spaces or dashes.
// Parts that name no course go to `unknown`, as typed.
std::vector<std::int64_t> coursesNamedIn(store::Connection& db, const std::string& subjects,
                                         std::vector<std::string>* unknown = nullptr);

// Replaces the courses a teacher teaches (ids checked).
void setCourses(http::Context& ctx, std::int64_t membershipId, const std::vector<std::int64_t>& courseIds);
std::vector<std::int64_t> readIdList(const json::object& body, std::string_view field);

// Whether the staff of the school may change the account's sign-in e-mail (and so where its password
// links go): only an account that the school holds alone (no other school, no role but teacher, not
// an administrator, not a parent) and whose owner has not chosen a password yet. SQL condition on
// `u` (users) and `m` (the membership in the school), for queries that read teachers.
inline constexpr const char* kEmailEditableByStaff =
    "(u.is_admin = 0 AND u.password_hash IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM memberships o WHERE o.user_id = u.id AND o.school_id <> m.school_id) "
    "AND NOT EXISTS (SELECT 1 FROM memberships o JOIN membership_roles r ON r.membership_id = o.id "
    "WHERE o.user_id = u.id AND r.role <> 'ROLE_TEACHER') "
    "AND NOT EXISTS (SELECT 1 FROM student_parents sp WHERE sp.user_id = u.id))";
bool emailEditableByStaff(store::Connection& db, std::int64_t userId, std::int64_t schoolId);
// "jean.dupont@exemple.bj" -> "j***@e***.bj": enough to recognise one's own address, not to learn it.
std::string maskEmail(const std::string& email);

// One SchoolTeacher record of a school and year.
json::object teacherJson(store::Connection& db, std::int64_t membershipId, std::int64_t yearId);
// The school owning a teacher membership (nothing when it is not a teacher's membership).
std::optional<std::int64_t> teacherSchool(store::Connection& db, std::int64_t membershipId);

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
