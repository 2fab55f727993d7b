// Pay settings of a school for one academic year: default hourly rate per level, coefficient of extra
// sessions, generation day, calculation period and tax rate. Decimals travel as JSON numbers and are
// kept as whole tenths / hundredths, so that 1.1 or 0.29 are never refused by a float rounding.
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "common/errors.hpp"
#include "auth/access.hpp"
#include "settings/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::schoolsettings {
namespace {

// Reading is open to pedagogy leads and the accountant. Writing is limited to direction roles.
// Both are enforced by the route guards at the end of the file.
constexpr access::RoleSet ReadRoles = access::PedagogyLeadRoles | access::Accountant;
constexpr access::RoleSet WriteRoles = access::DirectionRoles;

// One settings row per school and year is read. saveSettings updates it if it exists and inserts
// it otherwise. The coefficient is stored in tenths and the tax rate in hundredths.
constexpr const char* kSettings =
    "SELECT id, extra_session_coefficient_tenths, payroll_generation_day, calculation_period, tax_rate_hundredths "
    "FROM payroll_settings WHERE school_id = $1 AND academic_year_id = $2";
constexpr const char* kRates = "SELECT level, rate FROM payroll_hourly_rates WHERE payroll_settings_id = $1";
constexpr const char* kInsert =
    "INSERT INTO payroll_settings (school_id, academic_year_id, extra_session_coefficient_tenths, payroll_generation_day, "
    "calculation_period, tax_rate_hundredths, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $7) RETURNING id";
constexpr const char* kUpdate =
    "UPDATE payroll_settings SET extra_session_coefficient_tenths = $2, payroll_generation_day = $3, "
    "calculation_period = $4, tax_rate_hundredths = $5, updated_at = $6 WHERE id = $1";
// On every save the rates are replaced wholesale: all are deleted, then the submitted set is
// inserted again.
constexpr const char* kClearRates = "DELETE FROM payroll_hourly_rates WHERE payroll_settings_id = $1";
constexpr const char* kInsertRate = "INSERT INTO payroll_hourly_rates (payroll_settings_id, level, rate) VALUES ($1, $2, $3)";
// The cycles actually used by the school's classrooms; levelsStructure hides every other cycle.
constexpr const char* kSchoolCycles =
    "SELECT DISTINCT l.cycle FROM classrooms c JOIN class_levels l ON l.code = c.level WHERE c.school_id = $1";
// Every cycle and level, in display order. Grouping in levelsStructure relies on the rows of one
// cycle being adjacent.
constexpr const char* kLevels =
    "SELECT y.code, y.label, l.code, l.label FROM class_cycles y JOIN class_levels l ON l.cycle = y.code "
    "ORDER BY y.position, l.position";
constexpr const char* kLevelExists = "SELECT 1 FROM class_levels WHERE code = $1";

// A decimal from 0 to 999999 with at most `places` decimals, as a whole number of 10^-places units.
std::optional<std::int64_t> scaled(const json::object& b, const char* field, int places, const char* message) {
    // An absent or null field means "not set". A string that is empty after trimming also means
    // not set.
    auto it = b.find(field);
    if (it == b.end() || it->value().is_null()) return std::nullopt;
    const auto& v = it->value();
    std::string text;
    // Integers take the text path. With places 1, the value 7 gives 70, and a value with more than
    // six digits is refused by the pattern.
    if (v.is_int64()) text = std::to_string(v.as_int64());
    else if (v.is_uint64()) text = std::to_string(v.as_uint64());
    else if (v.is_double()) {
        // Doubles are checked after scaling. With places 1, 1.1 scales to about
        // 11.000000000000002, which is within 1e-6 of 11, so it gives 11; 1.15 scales to 11.5 and
        // is refused. Negative, infinite, and 1e6-or-larger values are refused.
        double d = v.as_double();
        double units = d * std::pow(10.0, places);
        if (!std::isfinite(d) || d < 0 || d >= 1e6 || std::fabs(units - std::round(units)) > 1e-6)
            throw unprocessable(message, field);
        return static_cast<std::int64_t>(std::llround(units));
    } else if (v.is_string()) text = json::trim(v.as_string());
    else throw badRequest("Le champ « " + std::string(field) + " » doit être un nombre.", field);
    if (text.empty()) return std::nullopt;
    // One to six integer digits, with an optional fraction after a dot or a comma, so "0,29" is
    // accepted. Signs, exponents and inner spaces are refused.
    static const std::regex shape(R"((\d{1,6})(?:[.,](\d+))?)");
    std::smatch m;
    if (!std::regex_match(text, m, shape)) throw unprocessable(message, field);
    std::string frac = m[2].matched ? std::string(m[2]) : std::string();
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (static_cast<int>(frac.size()) > places) throw unprocessable(message, field);
    frac.resize(places, '0');
    return std::stoll(std::string(m[1])) * static_cast<std::int64_t>(std::pow(10, places)) + (places ? std::stoll(frac) : 0);
}

// The inverse of scaled for the answer. Whole values go out as integers (20 tenths gives 2),
// others as doubles (11 tenths gives 1.1), and an absent value gives null.
json::value decimal(std::optional<std::int64_t> units, int places) {
    if (!units) return nullptr;
    if (*units % static_cast<std::int64_t>(std::pow(10, places)) == 0)
        return json::value(*units / static_cast<std::int64_t>(std::pow(10, places)));
    return json::value(static_cast<double>(*units) / std::pow(10.0, places));
}

// A new group starts whenever the cycle code differs from the previous row's. If the school has no
// classroom yet, used is empty and every cycle is listed.
json::array levelsStructure(store::Connection& db, std::int64_t schoolId) {
    std::set<std::string> used;
    for (const auto& r : db.query(kSchoolCycles, {schoolId}).rows) used.insert(r.text(0));
    json::array out;
    for (const auto& r : db.query(kLevels).rows) {
        if (!used.empty() && !used.count(r.text(0))) continue;
        if (out.empty() || out.back().as_object().at("cycle").as_string() != r.text(0))
            out.push_back(json::object{{"cycle", r.text(0)}, {"cycleLabel", r.text(1)}, {"levels", json::array{}}});
        out.back().as_object()["levels"].as_array().push_back(json::object{{"level", r.text(2)}, {"label", r.text(3)}});
    }
    return out;
}

// settings is null while nothing has been saved for the year; the year and the levels structure
// are always returned. Rates are sent as stored, while the coefficient and the tax rate are turned
// back into decimals.
http::Response getSettings(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    json::value settings = nullptr;
    if (auto s = ctx.db.one(kSettings, {schoolId, year.id})) {
        json::array rates;
        for (const auto& r : ctx.db.query(kRates, {s->integer(0)}).rows)
            rates.push_back(json::object{{"level", r.text(0)}, {"rate", r.integer(1)}});
        settings = json::object{{"id", json::id(s->integer(0))},
                                {"defaultHourlyRates", rates},
                                {"extraSessionCoefficient", decimal(s->optInteger(1), 1)},
                                {"payrollGenerationDay", s->isNull(2) ? json::value(nullptr) : json::value(s->integer(2))},
                                {"calculationPeriod", s->text(3)},
                                {"taxRate", decimal(s->optInteger(4), 2)}};
    }
    return http::ok(json::object{{"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}},
                                 {"settings", settings},
                                 {"levelsStructure", levelsStructure(ctx.db, schoolId)}});
}

http::Response saveSettings(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto yearId = json::optInteger(b, "yearId");
    // Without yearId, the current academic year is used.
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    std::map<std::string, std::int64_t> rates;
    // Each entry must name a known level. A later entry for the same level overwrites an earlier
    // one in the map. An empty or zero rate leaves the level out.
    if (auto it = b.find("defaultHourlyRates"); it != b.end() && !it->value().is_null()) {
        if (!it->value().is_array()) throw badRequest("Le champ « defaultHourlyRates » doit être une liste.", "defaultHourlyRates");
        for (const auto& e : it->value().as_array()) {
            if (!e.is_object()) throw badRequest("Taux horaire invalide.", "defaultHourlyRates");
            auto level = json::requireString(e.as_object(), "level");
            if (!ctx.db.one(kLevelExists, {level})) throw unprocessable("Niveau inconnu : " + level + ".", "defaultHourlyRates");
            auto rate =
                json::optAmount(e.as_object(), "rate", "Taux horaire (" + level + ")", json::AmountTexts::Accepted);
            if (!rate || *rate == 0) continue;  // an empty or zero rate means no default for the level
            rates[level] = *rate;
        }
    }
    // The coefficient is in tenths, so the accepted range 10 to 100 means 1.0 to 10.0; 0.5 becomes
    // 5 and is refused.
    const char* coefficientRule = "Le coefficient des séances supplémentaires va de 1 à 10, par pas de 0,1.";
    auto coefficient = scaled(b, "extraSessionCoefficient", 1, coefficientRule);
    if (coefficient && (*coefficient < 10 || *coefficient > 100))
        throw unprocessable(coefficientRule, "extraSessionCoefficient");
    // The day is capped at 28 so that it exists in every month.
    auto day = json::optInteger(b, "payrollGenerationDay");
    if (day && (*day < 1 || *day > 28))
        throw unprocessable("Le jour de génération des états va de 1 à 28.", "payrollGenerationDay");
    auto period = json::optString(b, "calculationPeriod").value_or("monthly");
    if (period != "monthly" && period != "bimonthly")
        throw unprocessable("Période de calcul inconnue : monthly ou bimonthly.", "calculationPeriod");
    // The tax rate is in hundredths, so 10000 means 100 %. Negative values were already refused by
    // scaled.
    auto tax = scaled(b, "taxRate", 2, "Le taux de retenue fiscale va de 0 à 100, avec deux décimales au plus.");
    if (tax && *tax > 10000)
        throw unprocessable("Le taux de retenue fiscale va de 0 à 100, avec deux décimales au plus.", "taxRate");
    // Absent values are written as NULL, so saving without a coefficient, day or tax rate clears
    // the one stored before.
    auto opt = [](std::optional<std::int64_t> v) { return v ? store::Param{*v} : store::Param{nullptr}; };
    std::int64_t id;
    // The row is read first, then updated or inserted; this is not a single upsert statement.
    if (auto s = ctx.db.one(kSettings, {schoolId, year.id})) {
        id = s->integer(0);
        ctx.db.exec(kUpdate, {id, opt(coefficient), opt(day), period, opt(tax), ctx.now});
    } else {
        id = ctx.db.query(kInsert, {schoolId, year.id, opt(coefficient), opt(day), period, opt(tax), ctx.now}).first().integer(0);
    }
    // This runs after either branch, so a missing or empty defaultHourlyRates removes every stored
    // rate.
    ctx.db.exec(kClearRates, {id});
    for (const auto& [level, rate] : rates) ctx.db.exec(kInsertRate, {id, level, rate});
    return http::ok(json::object{{"message", "Paramètres de rémunération enregistrés"}, {"id", json::id(id)}});
}

}  // namespace

// Both routes take the school from the path, and the role guard runs before the handler.
void registerPayrollSettingsRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/payroll-settings", http::schoolRoles("schoolId", ReadRoles), getSettings);
    r.post("/api/schools/{schoolId}/payroll-settings", http::schoolRoles("schoolId", WriteRoles), saveSettings);
}

}  // namespace norbela::schoolsettings
