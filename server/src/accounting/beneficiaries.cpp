// The people a school pays: its teachers of the year (by membership) and its employees. Missions and
// the HR operations name one of them by (type, id); the employees screen lists both.
#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// Teachers of the school in a year: a teacher role and a place in that year's staff.
constexpr const char* kTeachers =
    "SELECT m.id, u.firstname, u.lastname, u.phone, m.status = 'active' FROM school_teachers st "
    "JOIN memberships m ON m.id = st.membership_id JOIN users u ON u.id = m.user_id "
    "WHERE st.school_id = $1 AND st.academic_year_id = $2 "
    "AND EXISTS (SELECT 1 FROM membership_roles r WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER') "
    "ORDER BY LOWER(u.lastname), LOWER(u.firstname), m.id";
// Looks up a single teacher by membership id within the school. Unlike kTeachers it has no year
// condition: any membership with the teacher role in that school matches.
constexpr const char* kTeacher =
    "SELECT m.id, u.firstname, u.lastname, u.phone, m.status = 'active' FROM memberships m JOIN users u ON u.id = m.user_id "
    "WHERE m.id = $1 AND m.school_id = $2 "
    "AND EXISTS (SELECT 1 FROM membership_roles r WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER')";
// Column order follows employeeJson: 3 is the position, 8 the phone and 12 the active flag, the
// indices used by employeeOf and list.
const std::string kEmployees = std::string(kEmployeeColumns) + "WHERE school_id = $1 ORDER BY LOWER(lastname), LOWER(firstname), id";
const std::string kEmployee = std::string(kEmployeeColumns) + "WHERE id = $1 AND school_id = $2";
constexpr const char* kSchoolOfEmployee = "SELECT school_id FROM employees WHERE id = $1";

// An empty first name gives the last name alone, without a leading space.
std::string fullName(const std::string& first, const std::string& last) {
    return first.empty() ? last : first + " " + last;
}

// Teachers all get the fixed position "Enseignant"; their active flag is the computed status =
// 'active' column.
Beneficiary teacherOf(const store::Row& r) {
    return {"teacher", r.integer(0), fullName(r.text(1), r.text(2)), "Enseignant", r.boolean(4)};
}
Beneficiary employeeOf(const store::Row& r) {
    return {"employee", r.integer(0), fullName(r.text(1), r.text(2)), r.text(3), r.boolean(12)};
}

// needle is already trimmed and lowercased by list. An empty needle matches everyone; otherwise it
// may appear anywhere in the lowercased name or position.
bool matches(const std::string& needle, const Beneficiary& b) {
    return needle.empty() || json::lower(b.name).find(needle) != std::string::npos ||
           json::lower(b.position).find(needle) != std::string::npos;
}

http::Response list(http::Context& ctx) {
    auto school = ctx.schoolId();
    auto year = ctx.queryId("yearId");
    // Without yearId the current year is used. Only the teacher list depends on the year;
    // employees are listed whatever the year.
    auto yearId = year ? staff::yearById(ctx.db, *year).id : staff::currentYear(ctx.db).id;
    auto flag = ctx.query("activeOnly");
    // Only "1" or "true" turn the filter on; any other value lists inactive people too.
    bool activeOnly = flag && (*flag == "1" || *flag == "true");
    auto needle = json::lower(json::trim(ctx.query("search").value_or("")));

    json::array items;
    std::int64_t teachers = 0, employees = 0;
    // Filters first, then counts, so the counts describe the returned items and total always
    // equals their number. The phone sits in column 3 of a teacher row and column 8 of an employee
    // row.
    auto add = [&](const Beneficiary& b, const store::Row& r, bool employee) {
        if ((activeOnly && !b.active) || !matches(needle, b)) return;
        auto o = beneficiaryJson(b);
        o["phone"] = json::textOrNull(r.optText(employee ? 8 : 3));
        o["isActive"] = b.active;
        if (employee) o["employee"] = employeeJson(r);
        items.push_back(std::move(o));
        ++(employee ? employees : teachers);
    };
    // Teachers come first, then employees, each in its query's name order.
    for (const auto& r : ctx.db.query(kTeachers, {school, yearId}).rows) add(teacherOf(r), r, false);
    for (const auto& r : ctx.db.query(kEmployees, {school}).rows) add(employeeOf(r), r, true);
    return http::ok(json::object{
        {"items", items},
        {"counts", json::object{{"total", teachers + employees}, {"teachers", teachers}, {"employees", employees}}}});
}

}  // namespace

json::object employeeJson(const store::Row& r) {
    // The tax rate is stored as an integer in hundredths: 1850 gives 18.5, and a null stays null.
    auto rate = r.optInteger(6);
    return {{"id", json::id(r.integer(0))},
            {"firstname", r.text(1)},
            {"lastname", r.text(2)},
            {"fullname", fullName(r.text(1), r.text(2))},
            {"position", r.text(3)},
            {"contractType", r.text(4)},
            {"baseSalary", r.integer(5)},
            {"taxRate", rate ? json::value(static_cast<double>(*rate) / 100.0) : json::value(nullptr)},
            {"address", json::textOrNull(r.optText(7))},
            {"phone", json::textOrNull(r.optText(8))},
            {"ifuNumber", json::textOrNull(r.optText(9))},
            {"isCnssRegistered", r.boolean(10)},
            {"cnssNumber", json::textOrNull(r.optText(11))},
            {"isActive", r.boolean(12)}};
}

std::optional<std::int64_t> schoolOfEmployee(store::Connection& db, std::int64_t id) {
    auto rows = db.query(kSchoolOfEmployee, {id});
    if (rows.empty()) return std::nullopt;
    return rows.first().integer(0);
}

// An unknown type gives nullopt, the same as an id absent from the school, so callers cannot tell
// them apart.
std::optional<Beneficiary> findBeneficiary(store::Connection& db, std::int64_t schoolId, const std::string& type,
                                           std::int64_t id) {
    if (type == "teacher") {
        auto rows = db.query(kTeacher, {id, schoolId});
        if (!rows.empty()) return teacherOf(rows.first());
    } else if (type == "employee") {
        auto rows = db.query(kEmployee, {id, schoolId});
        if (!rows.empty()) return employeeOf(rows.first());
    }
    return std::nullopt;
}

// With activeOnly, someone who exists but is inactive gets a distinct error; without it, inactive
// people are returned too.
Beneficiary requireBeneficiary(store::Connection& db, std::int64_t schoolId, const std::string& type, std::int64_t id,
                               bool activeOnly) {
    auto b = findBeneficiary(db, schoolId, type, id);
    if (!b) throw unprocessable("Bénéficiaire introuvable dans cet établissement.", "beneficiaryId");
    if (activeOnly && !b->active) throw unprocessable("Ce bénéficiaire n'est plus actif.", "beneficiaryId");
    return *b;
}

// Checks run in order: missing type or id, then an unknown type, then existence and activity in
// the school.
Beneficiary readBeneficiary(store::Connection& db, std::int64_t schoolId, const json::object& body, bool activeOnly) {
    auto type = json::optString(body, "beneficiaryType").value_or("");
    auto id = json::optInteger(body, "beneficiaryId");
    if (type.empty() || !id) throw unprocessable("Le bénéficiaire est requis.", "beneficiaryId");
    if (type != "teacher" && type != "employee")
        throw unprocessable("Type de bénéficiaire inconnu : enseignant ou employé.", "beneficiaryType");
    return requireBeneficiary(db, schoolId, type, *id, activeOnly);
}

json::object beneficiaryJson(const Beneficiary& b) {
    bool teacher = b.type == "teacher";
    return {{"id", json::id(b.id)},
            {"type", b.type},
            {"typeLabel", teacher ? "Enseignant" : "Employé"},
            {"typeColor", teacher ? "blue" : "violet"},
            {"name", b.name},
            {"position", b.position}};
}

void registerBeneficiaryRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/payroll-beneficiaries", http::schoolRoles("schoolId", AccountingRoles), list);
}

}  // namespace norbela::accounting
