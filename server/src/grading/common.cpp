// What the grading files share: decimals in hundredths, policies and periods as read by the other
// files, and the access of teachers and pedagogy staff to a class.
#include <cmath>

#include "auth/access.hpp"
#include "common/errors.hpp"
#include "grading/internal.hpp"
#include "grading/periods.hpp"
#include "pedagogy/classrooms.hpp"
#include "pedagogy/teaching.hpp"
#include "summer/teaching.hpp"

namespace norbela::grading {
namespace {

// Column order here matches the field order used to build Policy in findPolicy.
constexpr const char* kPolicy =
    "SELECT id, school_id, academic_year_id, name, grade_scale, formula, passing_grade FROM grading_policies WHERE id = $1";
// The row order fixes each category's index, which is the index used by Policy::slugs,
// AssessmentInfo::category and the formula's category numbers.
constexpr const char* kCategories =
    "SELECT id, name, slug, default_max_grade, default_coefficient FROM assessment_categories WHERE policy_id = $1 "
    "ORDER BY position, id";
// A class gets the policy assigned to its level within its own school for the given year.
constexpr const char* kClassPolicy =
    "SELECT l.policy_id FROM grading_policy_levels l JOIN classrooms c ON c.level = l.level AND c.school_id = l.school_id "
    "WHERE c.id = $1 AND l.academic_year_id = $2";
constexpr const char* kPeriod =
    "SELECT id, academic_year_id, school_id, name, start_date, end_date, kind FROM grading_periods WHERE id = $1";
// The periods of the school year: the summer courses' own period is not one of them.
constexpr const char* kSchoolPeriods =
    "SELECT id, academic_year_id, school_id, name, start_date, end_date, kind FROM grading_periods "
    "WHERE academic_year_id = $1 AND (school_id IS NULL OR school_id = $2) AND kind = 'term' "
    "ORDER BY start_date, position, id";
// For every academic year that has no school-wide period (school_id NULL) at position $2, one is
// inserted. The start and end dates are built by adding $3 to the year's start_year and appending
// the month-day text in $4 or $5.
constexpr const char* kAddTerm =
    "INSERT INTO grading_periods (academic_year_id, school_id, name, position, start_date, end_date) "
    "SELECT y.id, NULL, $1, $2, CAST(y.start_year + $3 AS TEXT) || $4, CAST(y.start_year + $3 AS TEXT) || $5 "
    "FROM academic_years y WHERE NOT EXISTS "
    "(SELECT 1 FROM grading_periods p WHERE p.academic_year_id = y.id AND p.school_id IS NULL AND p.position = $2)";

// Wraps a field name in guillemets for the French error messages.
std::string quoted(std::string_view f) { return "« " + std::string(f) + " »"; }

// Expects the columns in the order of kPeriod and kSchoolPeriods. Only a period of kind "summer"
// gets a summerPeriodId, looked up from the summer courses. Every other period keeps it empty, and
// the access checks treat it as a school-year period.
Period periodFrom(store::Connection& db, const store::Row& r) {
    Period p{r.integer(0), r.integer(1), r.optInteger(2), r.text(3), r.text(4), r.text(5), std::nullopt};
    if (r.text(6) == "summer") p.summerPeriodId = summer::summerPeriodOfGrading(db, p.id);
    return p;
}

}  // namespace

// Turns a JSON number into whole hundredths, so 12.5 becomes 1250. JSON null gives no value, and
// any other non-number type is a bad request. Values with more than two decimals, negative values
// and values above max (max is also in hundredths) are refused as unprocessable.
std::optional<std::int64_t> hundredthsOf(const json::value& v, std::string_view field, std::string_view label,
                                         std::int64_t max) {
    if (v.is_null()) return std::nullopt;
    double d = 0;
    if (v.is_int64()) d = static_cast<double>(v.as_int64());
    else if (v.is_uint64()) d = static_cast<double>(v.as_uint64());
    else if (v.is_double()) d = v.as_double();
    else throw badRequest("Le champ " + quoted(field) + " doit être un nombre.", std::string(field));
    const double scaled = d * 100.0;
    // Non-finite values are refused, and the 1e15 bound keeps the later conversion to int64 in
    // range.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15)
        throw unprocessable(std::string(label) + " : valeur hors limites.", std::string(field));
    const double whole = std::round(scaled);
    // A tolerance of 1e-6 absorbs binary error, so 12.34 * 100 still counts as whole. 12.345 gives
    // 1234.5 and is refused.
    if (std::fabs(scaled - whole) > 1e-6)
        throw unprocessable(std::string(label) + " : deux décimales au plus.", std::string(field));
    const auto h = static_cast<std::int64_t>(whole);
    if (h < 0) throw unprocessable(std::string(label) + " : une valeur positive ou nulle est attendue.", std::string(field));
    if (h > max)
        throw unprocessable(std::string(label) + " : " + decimalText(max) + " au plus.", std::string(field));
    return h;
}

std::optional<std::int64_t> optHundredths(const json::object& o, std::string_view field, std::string_view label,
                                          std::int64_t max) {
    // A missing field gives no value, just like JSON null. A field that is present but not a
    // number still throws.
    auto it = o.find(field);
    if (it == o.end()) return std::nullopt;
    return hundredthsOf(it->value(), field, label, max);
}

// Whole amounts go out as JSON integers and the rest as doubles. 2000 becomes 20 and 1250 becomes
// 12.5.
json::value decimal(std::int64_t hundredths) {
    if (hundredths % 100 == 0) return json::value(hundredths / 100);
    return json::value(static_cast<double>(hundredths) / 100.0);
}

// Uses a French decimal comma and drops a trailing zero for non-negative values: 2000 becomes
// "20", 1250 becomes "12,5" and 1205 becomes "12,05".
std::string decimalText(std::int64_t hundredths) {
    auto out = std::to_string(hundredths / 100);
    const auto cents = hundredths % 100;
    if (cents == 0) return out;
    out += ',';
    out += static_cast<char>('0' + cents / 10);
    if (cents % 10) out += static_cast<char>('0' + cents % 10);
    return out;
}

json::value number(double v) {
    // Integral doubles below 1e15 go out as int64 so they serialize without a fraction.
    if (std::fabs(v) < 1e15 && v == std::floor(v)) return json::value(static_cast<std::int64_t>(v));
    return json::value(v);
}

// Only "numerical_10" gives 10. Any other text, unknown ones included, gives 20.
double scaleMax(const std::string& gradeScale) { return gradeScale == "numerical_10" ? 10.0 : 20.0; }

// The slugs follow category order, so a slug's position is the category index the formula compiles
// to.
std::vector<std::string> Policy::slugs() const {
    std::vector<std::string> out;
    for (const auto& c : categories) out.push_back(c.slug);
    return out;
}

std::optional<Policy> findPolicy(store::Connection& db, std::int64_t policyId) {
    auto r = db.one(kPolicy, {policyId});
    if (!r) return std::nullopt;
    // Default max grade and coefficient are integers that categoryJson passes through decimal, so
    // they are hundredths.
    Policy p{r->integer(0), r->integer(1), r->integer(2), r->text(3), r->text(4), r->text(5), r->optInteger(6), {}};
    for (const auto& c : db.query(kCategories, {policyId}).rows)
        p.categories.push_back({c.integer(0), c.text(1), c.text(2), c.integer(3), c.integer(4)});
    return p;
}

std::optional<Policy> classPolicy(store::Connection& db, std::int64_t classroomId, std::int64_t yearId) {
    auto r = db.one(kClassPolicy, {classroomId, yearId});
    if (!r) return std::nullopt;
    // Gives no value when the level has no policy for the year or when the referenced policy row
    // cannot be read.
    return findPolicy(db, r->integer(0));
}

json::object categoryJson(const Category& c) {
    return json::object{{"id", json::id(c.id)},
                        {"name", c.name},
                        {"slug", c.slug},
                        {"defaultMaxGrade", decimal(c.defaultMaxGrade)},
                        {"defaultCoefficient", decimal(c.defaultCoefficient)}};
}

// An unknown class is a not-found error. Admins and holders of a pedagogy lead role get staff
// access to any class of the school. A plain teacher must teach the class that year, and the
// course too when one is given, or the request is forbidden. The membership id can be empty, and
// that also counts as not teaching.
ClassAccess requireClassAccess(http::Context& ctx, std::int64_t classroomId, std::int64_t yearId,
                               std::optional<std::int64_t> courseId) {
    auto schoolId = pedagogy::classroomSchool(ctx.db, classroomId);
    if (!schoolId) throw notFound("Classe introuvable.");
    auto a = access::requireSchoolRoles(ctx, *schoolId, access::PedagogyLeadRoles | access::Teacher);
    ClassAccess out{*schoolId, a.membershipId, a.admin || (a.roles & access::PedagogyLeadRoles) != 0};
    if (out.staff) return out;
    const bool ok = a.membershipId && pedagogy::teachesClass(ctx.db, *a.membershipId, classroomId, courseId, yearId);
    if (!ok) throw forbidden(courseId ? "Vous n'enseignez pas ce cours dans cette classe." : "Vous n'enseignez pas dans cette classe.");
    return out;
}

ClassAccess requirePeriodClassAccess(http::Context& ctx, std::int64_t classroomId, const Period& period,
                                     std::optional<std::int64_t> courseId) {
    // School-year periods use the yearly teaching assignments. A summer period instead checks the
    // teacher's summer-course assignment for that summer period, and the staff rule is the same.
    if (!period.summerPeriodId) return requireClassAccess(ctx, classroomId, period.yearId, courseId);
    auto schoolId = pedagogy::classroomSchool(ctx.db, classroomId);
    if (!schoolId) throw notFound("Classe introuvable.");
    auto a = access::requireSchoolRoles(ctx, *schoolId, access::PedagogyLeadRoles | access::Teacher);
    ClassAccess out{*schoolId, a.membershipId, a.admin || (a.roles & access::PedagogyLeadRoles) != 0};
    if (out.staff) return out;
    if (!a.membershipId || !summer::teachesSummerClass(ctx.db, *a.membershipId, *period.summerPeriodId, classroomId, courseId))
        throw forbidden(courseId ? "Vous n'enseignez pas ce cours dans cette classe pendant les cours de vacances."
                                 : "Vous n'enseignez pas dans cette classe pendant les cours de vacances.");
    return out;
}

bool teachesInPeriod(store::Connection& db, std::int64_t membershipId, std::int64_t classroomId, std::int64_t courseId,
                     const Period& period) {
    // Does the same period-dependent check as requirePeriodClassAccess for a known membership,
    // without any role check or exception.
    if (period.summerPeriodId) return summer::teachesSummerClass(db, membershipId, *period.summerPeriodId, classroomId, courseId);
    return pedagogy::teachesClass(db, membershipId, classroomId, courseId, period.yearId);
}

std::optional<Period> findPeriod(store::Connection& db, std::int64_t periodId) {
    auto r = db.one(kPeriod, {periodId});
    if (!r) return std::nullopt;
    return periodFrom(db, *r);
}

bool isSchoolPeriod(store::Connection& db, std::int64_t periodId, std::int64_t schoolId, std::int64_t yearId) {
    auto p = findPeriod(db, periodId);
    // A period belongs to a school when its year matches and it is either school-wide (no school)
    // or owned by that school.
    return p && p->yearId == yearId && (!p->schoolId || *p->schoolId == schoolId);
}

std::vector<Period> schoolPeriods(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    std::vector<Period> out;
    // Summer periods are excluded by the query's kind filter, so every period returned has an
    // empty summerPeriodId.
    for (const auto& r : db.query(kSchoolPeriods, {yearId, schoolId}).rows) out.push_back(periodFrom(db, r));
    return out;
}

// Can be run repeatedly: the NOT EXISTS on position keeps existing terms untouched. Term 1 falls
// in the start year (offset 0), while terms 2 and 3 fall in the following year (offset 1).
void ensureTerms(store::Connection& db) {
    db.exec(kAddTerm, {std::string("Trimestre 1"), std::int64_t{1}, std::int64_t{0}, std::string("-09-01"), std::string("-12-31")});
    db.exec(kAddTerm, {std::string("Trimestre 2"), std::int64_t{2}, std::int64_t{1}, std::string("-01-01"), std::string("-03-31")});
    db.exec(kAddTerm, {std::string("Trimestre 3"), std::int64_t{3}, std::int64_t{1}, std::string("-04-01"), std::string("-08-31")});
}

}  // namespace norbela::grading
