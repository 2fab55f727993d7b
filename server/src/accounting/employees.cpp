// The school's non-teaching employees: creation, update (the whole record) and deletion, refused
// while an HR operation or a pay statement names the employee. The list is the payroll beneficiaries'.
#include <cmath>
#include <regex>

#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"

namespace norbela::accounting {
namespace {

// $14, the request time, fills both created_at and updated_at; $1 is the school and $2 to $13 come
// from readEmployee.
constexpr const char* kInsert =
    "INSERT INTO employees (school_id, firstname, lastname, position, contract_type, base_salary, tax_rate_hundredths, "
    "address, phone, ifu_number, is_cnss_registered, cnss_number, is_active, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $14) RETURNING id";
// Overwrites every column, so a request omitting isActive reactivates the employee and one
// omitting taxRate clears the rate.
constexpr const char* kUpdate =
    "UPDATE employees SET firstname = $2, lastname = $3, position = $4, contract_type = $5, base_salary = $6, "
    "tax_rate_hundredths = $7, address = $8, phone = $9, ifu_number = $10, is_cnss_registered = $11, cnss_number = $12, "
    "is_active = $13, updated_at = $14 WHERE id = $1";
constexpr const char* kHasOperations = "SELECT 1 FROM hr_operations WHERE employee_id = $1";
constexpr const char* kOnStatement = "SELECT 1 FROM payroll_lines WHERE employee_id = $1";
// Either a deduction source or a bonus blocks deletion, with the HR-operations message.
constexpr const char* kHasPayrollRecords =
    "SELECT 1 FROM payroll_deduction_sources WHERE employee_id = $1 UNION ALL "
    "SELECT 1 FROM payroll_bonuses WHERE employee_id = $1";
constexpr const char* kDelete = "DELETE FROM employees WHERE id = $1";

constexpr const char* kRateRule = "Le taux d'imposition va de 0 à 100, avec deux décimales au plus.";

// The tax rate: null (not taxed), or a percentage from 0 to 100 with two decimals at most, kept in
// hundredths.
std::optional<std::int64_t> readRate(const json::object& b) {
    auto it = b.find("taxRate");
    if (it == b.end() || it->value().is_null()) return std::nullopt;
    const auto& v = it->value();
    std::string text;
    // Integers go through the same pattern as strings: 18 becomes "18", then 1800; a negative one
    // fails the pattern.
    if (v.is_int64()) text = std::to_string(v.as_int64());
    else if (v.is_uint64()) text = std::to_string(v.as_uint64());
    else if (v.is_double()) {
        // Doubles are scaled directly: 12.5 gives 1250, while 12.345 gives 1234.5 and is refused;
        // the 1e-6 tolerance absorbs binary rounding.
        double units = v.as_double() * 100.0;
        if (!std::isfinite(units) || units < 0 || units > 10000 || std::fabs(units - std::round(units)) > 1e-6)
            throw unprocessable(kRateRule, "taxRate");
        return static_cast<std::int64_t>(std::llround(units));
    } else if (v.is_string()) text = json::trim(v.as_string());
    else throw badRequest("Le champ « taxRate » doit être un nombre.", "taxRate");
    if (text.empty()) return std::nullopt;
    // Up to three whole digits, optionally a dot or comma and one or two decimals, then only
    // zeros: "12,500" matches with decimals "50", while "7.051" does not.
    static const std::regex shape(R"((\d{1,3})(?:[.,](\d{1,2})0*)?)");
    std::smatch m;
    if (!std::regex_match(text, m, shape)) throw unprocessable(kRateRule, "taxRate");
    std::string frac = m[2].matched ? std::string(m[2]) : std::string();
    // Pads to hundredths: "5" becomes "50", so 7.5 is 750 and 7.05 is 705.
    frac.resize(2, '0');
    auto rate = std::stoll(std::string(m[1])) * 100 + std::stoll(frac);
    // The pattern allows up to 999: "100" gives 10000 and passes, "100.01" gives 10001 and is
    // refused.
    if (rate > 10000) throw unprocessable(kRateRule, "taxRate");
    return rate;
}

// An empty string counts as absent and so is stored as NULL; text longer than max is refused,
// naming the label and the limit.
std::optional<std::string> optText(const json::object& b, const char* field, std::size_t max, const char* label) {
    auto v = json::optString(b, field);
    if (v && v->empty()) v.reset();
    if (v && v->size() > max) throw unprocessable(std::string(label) + " : " + std::to_string(max) + " caractères au plus.", field);
    return v;
}

// The parameters $2.. of kInsert and kUpdate, in their order.
store::Params readEmployee(const json::object& b) {
    auto first = json::optString(b, "firstname").value_or("");
    auto last = json::optString(b, "lastname").value_or("");
    // The error names firstname when it is the empty one, else lastname.
    if (first.empty() || last.empty()) throw unprocessable("Le prénom et le nom sont requis", first.empty() ? "firstname" : "lastname");
    // Reported on lastname whichever name is too long.
    if (first.size() > 100 || last.size() > 100) throw unprocessable("Prénom et nom : 100 caractères au plus.", "lastname");
    auto position = json::optString(b, "position").value_or("");
    if (position.empty()) throw unprocessable("Le poste est requis", "position");
    if (position.size() > 150) throw unprocessable("Poste : 150 caractères au plus.", "position");
    auto registered = json::optBool(b, "isCnssRegistered").value_or(false);
    auto cnss = optText(b, "cnssNumber", 50, "Numéro CNSS");
    if (registered && !cnss)
        throw unprocessable("Le numéro CNSS est requis lorsque l'employé est inscrit à la CNSS", "cnssNumber");
    // A number sent without registration is discarded, so the row never keeps a CNSS number while
    // unregistered.
    if (!registered) cnss.reset();
    // Absent or empty defaults to "cdi"; anything else must be one of the five lower-case codes.
    auto contract = json::optString(b, "contractType").value_or("cdi");
    if (contract.empty()) contract = "cdi";
    if (contract != "cdi" && contract != "cdd" && contract != "stage" && contract != "consultant" && contract != "temporaire")
        throw unprocessable("Type de contrat inconnu : CDI, CDD, stage, consultant ou temporaire.", "contractType");
    auto salary = json::optAmount(b, "baseSalary", "Salaire mensuel brut", json::AmountTexts::Accepted).value_or(0);
    auto rate = readRate(b);
    // This order is the binding order $2 to $13 of both statements; booleans are stored as 0 or 1.
    return {first,
            last,
            position,
            contract,
            salary,
            rate ? store::Param{*rate} : store::Param{nullptr},
            store::optText(optText(b, "address", 300, "Adresse")),
            store::optText(optText(b, "phone", 30, "Téléphone")),
            store::optText(optText(b, "ifuNumber", 30, "Numéro IFU")),
            std::int64_t{registered ? 1 : 0},
            store::optText(cnss),
            std::int64_t{json::optBool(b, "isActive").value_or(true) ? 1 : 0}};
}

// Wraps readEmployee's values with the school as $1 and the request time as $14, then reads the id
// that RETURNING gives back.
http::Response create(http::Context& ctx) {
    auto p = readEmployee(ctx.body());
    p.insert(p.begin(), ctx.schoolId());
    p.push_back(ctx.now);
    auto id = ctx.db.query(kInsert, p).first().integer(0);
    return http::created(json::object{{"message", "Employé ajouté."}, {"id", json::id(id)}});
}

http::Response update(http::Context& ctx) {
    auto p = readEmployee(ctx.body());
    p.insert(p.begin(), ctx.idParam("id"));
    p.push_back(ctx.now);
    // exec reports affected rows; zero means no employee has that id.
    if (ctx.db.exec(kUpdate, p) == 0) throw notFound("Employé introuvable.");
    return http::ok(json::object{{"message", "Employé mis à jour."}});
}

http::Response remove(http::Context& ctx) {
    auto id = ctx.idParam("id");
    // These are checked before payroll lines, so an employee on both gets the HR-operations
    // message.
    if (ctx.db.one(kHasOperations, {id}) || ctx.db.one(kHasPayrollRecords, {id}))
        throw conflict("Des opérations RH sont rattachées à cet employé : il ne peut pas être supprimé. Désactivez-le.");
    if (ctx.db.one(kOnStatement, {id}))
        throw conflict("Cet employé figure sur des états de salaire : il ne peut pas être supprimé. Désactivez-le.");
    if (ctx.db.exec(kDelete, {id}) == 0) throw notFound("Employé introuvable.");
    return http::ok(json::object{{"message", "Employé supprimé."}});
}

}  // namespace

void registerEmployeeRoutes(http::Router& r) {
    // Update and delete check roles through the school of the employee named by the path id, found
    // with schoolOfEmployee; creation checks them on the school in the path.
    const auto employee = http::recordRoles("id", schoolOfEmployee, "Employé introuvable.", AccountingRoles);
    r.post("/api/schools/{schoolId}/employees", http::schoolRoles("schoolId", AccountingRoles), create);
    r.put("/api/employees/{id}", employee, update);
    r.del("/api/employees/{id}", employee, remove);
}

}  // namespace norbela::accounting
