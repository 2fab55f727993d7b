// Grading policies of a school's year (scale, categories, formula, levels), the formula test and the
// policy of one class as its teachers read it.
#include <set>

#include "auth/access.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "summer/teaching.hpp"
#include "grading/internal.hpp"
#include "pedagogy/classrooms.hpp"
#include "staff/teachers.hpp"

namespace norbela::grading {
namespace {

// Policies are listed by case-insensitive name, with the id breaking ties so that two policies
// with the same name keep a stable order.
constexpr const char* kYearPolicies =
    "SELECT id FROM grading_policies WHERE school_id = $1 AND academic_year_id = $2 ORDER BY LOWER(name), id";
// The inner join with class_levels sorts the levels by their catalogue position and leaves out any
// stored level whose code is not in that catalogue.
constexpr const char* kPolicyLevels =
    "SELECT l.level FROM grading_policy_levels l JOIN class_levels c ON c.code = l.level WHERE l.policy_id = $1 "
    "ORDER BY c.position";
// Every level of the school's year that already belongs to some policy, with the owning policy's
// id and name. listPolicies reads column 0 only; savePolicy uses all three to refuse a level that
// another policy holds.
constexpr const char* kAssignedLevels =
    "SELECT l.level, l.policy_id, p.name FROM grading_policy_levels l JOIN grading_policies p ON p.id = l.policy_id "
    "JOIN class_levels c ON c.code = l.level WHERE l.school_id = $1 AND l.academic_year_id = $2 ORDER BY c.position";
// The levels that the school's classrooms actually have. Position is selected only so that
// DISTINCT can order by it. Only these levels may be assigned to a policy.
constexpr const char* kAvailableLevels =
    "SELECT DISTINCT c.level, l.position FROM classrooms c JOIN class_levels l ON l.code = c.level "
    "WHERE c.school_id = $1 ORDER BY l.position";
constexpr const char* kInsertPolicy =
    "INSERT INTO grading_policies (school_id, academic_year_id, name, grade_scale, formula, passing_grade, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $7) RETURNING id";
constexpr const char* kUpdatePolicy =
    "UPDATE grading_policies SET name = $2, grade_scale = $3, formula = $4, passing_grade = $5, updated_at = $6 "
    "WHERE id = $1";
// Any single assessment filed under the category is enough to keep it.
constexpr const char* kCategoryInUse = "SELECT 1 FROM assessments WHERE category_id = $1 LIMIT 1";
// Any assessment in any of the policy's categories blocks deleting the policy.
constexpr const char* kPolicyInUse =
    "SELECT 1 FROM assessments a JOIN assessment_categories c ON c.id = a.category_id WHERE c.policy_id = $1 LIMIT 1";
constexpr const char* kDeleteCategory = "DELETE FROM assessment_categories WHERE id = $1";
// Gives the category the slug '#' followed by its id. validSlug never accepts '#', so this slug
// cannot equal any incoming slug. The later updates can then hand slugs from one kept category to
// another, one row at a time, without an update meeting a slug that has not been moved yet.
constexpr const char* kParkSlug = "UPDATE assessment_categories SET slug = '#' || CAST(id AS TEXT) WHERE id = $1";
constexpr const char* kUpdateCategory =
    "UPDATE assessment_categories SET name = $2, slug = $3, default_max_grade = $4, default_coefficient = $5, "
    "position = $6 WHERE id = $1";
constexpr const char* kInsertCategory =
    "INSERT INTO assessment_categories (policy_id, name, slug, default_max_grade, default_coefficient, position) "
    "VALUES ($1, $2, $3, $4, $5, $6)";
constexpr const char* kClearLevels = "DELETE FROM grading_policy_levels WHERE policy_id = $1";
constexpr const char* kInsertLevel =
    "INSERT INTO grading_policy_levels (policy_id, school_id, academic_year_id, level) VALUES ($1, $2, $3, $4)";
constexpr const char* kDeleteCategories = "DELETE FROM assessment_categories WHERE policy_id = $1";
constexpr const char* kDeletePolicy = "DELETE FROM grading_policies WHERE id = $1";

constexpr std::size_t kMaxCategories = 30;
constexpr std::size_t kMaxSampleValues = 2000;
// Limits in hundredths: a maximum grade of at most 1000 points and a coefficient of at most 100.
constexpr std::int64_t kMaxGradeHundredths = 100000;  // 1000
constexpr std::int64_t kMaxCoefficientHundredths = 10000;  // 100

// The only accepted values of gradeScale; scaleMax gives 10 for numerical_10 and 20 for the other
// three.
const std::set<std::string> kScales{"numerical_20", "numerical_10", "competency", "letter"};

// Wraps a name in French guillemets for messages, e.g. interro gives « interro ».
std::string quoted(std::string_view s) { return "« " + std::string(s) + " »"; }

// Builds a message such as "<message> à la position 7." from a formula fault, whose position
// counts characters from 1.
std::string errorText(const formula::Error& e) {
    return e.message + " à la position " + std::to_string(e.position) + ".";
}

// Runs one levels query for each policy, so a listing makes one extra round trip per policy.
json::object policyJson(store::Connection& db, const Policy& p) {
    json::array categories, levels;
    for (const auto& c : p.categories) categories.push_back(categoryJson(c));
    for (const auto& r : db.query(kPolicyLevels, {p.id}).rows) levels.push_back(json::value(r.text(0)));
    return json::object{{"id", json::id(p.id)},
                        {"name", p.name},
                        {"gradeScale", p.gradeScale},
                        {"formula", p.formula},
                        {"passingGrade", decimalOrNull(p.passingGrade)},
                        {"categories", categories},
                        {"levels", levels}};
}

std::vector<std::string> availableLevels(store::Connection& db, std::int64_t schoolId) {
    std::vector<std::string> out;
    for (const auto& r : db.query(kAvailableLevels, {schoolId}).rows) out.push_back(r.text(0));
    return out;
}

// Absent and null both give nullptr, which means the field was not sent; any other non-array gives
// 400. The pointer points into `o` and is valid only as long as the body is.
const json::array* optArray(const json::object& o, std::string_view field) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return nullptr;
    if (!it->value().is_array())
        throw badRequest("Le champ " + quoted(field) + " doit être une liste.", std::string(field));
    return &it->value().as_array();
}

struct CategoryInput {
    std::optional<std::int64_t> id;
    std::string name, slug;
    std::int64_t maxGrade = 0, coefficient = 0;
};

// Keeps the request's order, which savePolicy stores as each category's position. An id marks an
// existing category, and no id means a new one. Between 1 and kMaxCategories entries are required,
// slugs must be distinct and valid, and the maximum grade and coefficient must both be present and
// above zero. The name limit is checked against the string's byte size.
std::vector<CategoryInput> readCategories(const json::object& body) {
    const auto* list = optArray(body, "categories");
    if (!list || list->empty()) throw unprocessable("Ajoutez au moins une catégorie d'évaluations.", "categories");
    if (list->size() > kMaxCategories)
        throw unprocessable(std::to_string(kMaxCategories) + " catégories au plus.", "categories");
    std::vector<CategoryInput> out;
    std::set<std::string> slugs;
    for (const auto& v : *list) {
        if (!v.is_object()) throw badRequest("Chaque catégorie doit être un objet JSON.", "categories");
        const auto& o = v.as_object();
        CategoryInput c;
        c.id = json::optInteger(o, "id");
        c.name = json::requireString(o, "name");
        if (c.name.size() > 100) throw unprocessable("Nom de catégorie : 100 caractères au plus.", "categories");
        c.slug = json::requireString(o, "slug");
        if (!formula::validSlug(c.slug))
            throw unprocessable("Identifiant " + quoted(c.slug) +
                                    " : lettres minuscules sans accents, chiffres et _ uniquement (50 au plus).",
                                "categories");
        // insert reports false when the slug is already in the set, e.g. [interro, devoir,
        // interro] fails on the third entry.
        if (!slugs.insert(c.slug).second)
            throw unprocessable("Les identifiants de catégories doivent être uniques.", "categories");
        // optHundredths already rejects negative values, values above the cap and values with more
        // than two decimals; a missing value and zero are refused just below.
        auto max = optHundredths(o, "defaultMaxGrade", "Note max", kMaxGradeHundredths);
        if (!max || *max == 0) throw unprocessable("Note max : une valeur supérieure à 0 est attendue.", "categories");
        auto coef = optHundredths(o, "defaultCoefficient", "Coefficient", kMaxCoefficientHundredths);
        if (!coef || *coef == 0) throw unprocessable("Coefficient : une valeur supérieure à 0 est attendue.", "categories");
        c.maxGrade = *max;
        c.coefficient = *coef;
        out.push_back(std::move(c));
    }
    return out;
}

// Drops repeated codes and keeps the first occurrence of each, e.g. [6E, 5E, 6E] gives [6E, 5E]. A
// missing or null field gives no levels, and the policy then covers no level.
std::vector<std::string> readLevels(const json::object& body) {
    std::vector<std::string> out;
    const auto* list = optArray(body, "levels");
    if (!list) return out;
    for (const auto& v : *list) {
        if (!v.is_string()) throw badRequest("Chaque niveau doit être un texte.", "levels");
        std::string code(v.as_string());
        if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
    }
    return out;
}

}  // namespace

// Starts from the level catalogue object and adds the year's policies, the levels already assigned
// to a policy, and the levels the school's classes have.
http::Response listPolicies(http::Context& ctx) {
    const auto schoolId = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    json::array policies, assigned, available;
    for (const auto& r : ctx.db.query(kYearPolicies, {schoolId, year.id}).rows)
        if (auto p = findPolicy(ctx.db, r.integer(0))) policies.push_back(policyJson(ctx.db, *p));
    for (const auto& r : ctx.db.query(kAssignedLevels, {schoolId, year.id}).rows) assigned.push_back(json::value(r.text(0)));
    for (const auto& l : availableLevels(ctx.db, schoolId)) available.push_back(json::value(l));
    auto answer = pedagogy::levelCatalogue(ctx.db);
    answer["policies"] = policies;
    answer["assignedLevels"] = assigned;
    answer["availableLevels"] = available;
    answer["year"] = json::object{{"id", json::id(year.id)}, {"label", year.label}};
    return http::ok(answer);
}

// With an id, updates that policy; it must belong to the caller's school, and any other policy
// answers 404. Without an id, creates a policy. Every check on the body and on levels runs before
// the first write. The category conflicts found later are raised after the policy row has been
// written.
http::Response savePolicy(http::Context& ctx) {
    const auto schoolId = ctx.schoolId();
    const auto& body = ctx.body();
    const auto id = json::optInteger(body, "id");
    std::optional<Policy> existing;
    if (id) {
        existing = findPolicy(ctx.db, *id);
        if (!existing || existing->schoolId != schoolId) throw notFound("Politique de notation introuvable.");
    }
    const auto yearField = json::optInteger(body, "yearId");
    std::int64_t yearId = 0;
    // An existing policy keeps its year. Sending a different yearId is refused, while sending the
    // same value or none is accepted.
    if (existing) {
        if (yearField && *yearField != existing->yearId)
            throw unprocessable("Une politique ne change pas d'année académique.", "yearId");
        yearId = existing->yearId;
    } else {
        // For a new policy, a sent yearId must resolve through yearById, and a missing one falls
        // back to the current year.
        yearId = yearField ? staff::yearById(ctx.db, *yearField).id : staff::currentYear(ctx.db).id;
    }
    const auto name = json::requireString(body, "name");
    if (name.size() > 100) throw unprocessable("Nom : 100 caractères au plus.", "name");
    const auto scale = json::optString(body, "gradeScale").value_or("numerical_20");
    if (!kScales.count(scale)) throw unprocessable("Échelle de notation inconnue.", "gradeScale");
    const auto text = json::requireString(body, "formula");
    // The passing average may not exceed the top of the scale. For numerical_20 that is 20 × 100 =
    // 2000 hundredths, and for numerical_10 it is 1000.
    const auto passing = optHundredths(body, "passingGrade", "Moyenne de passage",
                                       static_cast<std::int64_t>(scaleMax(scale) * 100));
    const auto categories = readCategories(body);
    std::vector<std::string> slugs;
    for (const auto& c : categories) slugs.push_back(c.slug);
    // The formula is checked against the slugs of this request rather than the stored categories,
    // so it may name a category added in the same save. Only the first fault reported by compile
    // reaches the answer.
    auto compiled = formula::Formula::compile(text, slugs);
    if (auto* errors = std::get_if<std::vector<formula::Error>>(&compiled))
        throw unprocessable("Formule invalide : " + errorText(errors->front()), "formula");
    const auto levels = readLevels(body);
    const auto available = availableLevels(ctx.db, schoolId);
    for (const auto& l : levels)
        if (std::find(available.begin(), available.end(), l) == available.end())
            throw unprocessable("Niveau " + quoted(l) + " : l'école n'a aucune classe de ce niveau.", "levels");
    // Refuses a level that a different policy of the same year already holds. Rows owned by the
    // policy being saved are skipped, because its levels are replaced further down.
    for (const auto& r : ctx.db.query(kAssignedLevels, {schoolId, yearId}).rows)
        if ((!existing || r.integer(1) != existing->id) &&
            std::find(levels.begin(), levels.end(), r.text(0)) != levels.end())
            throw conflict("Le niveau " + quoted(r.text(0)) + " relève déjà de la politique " + quoted(r.text(2)) + ".");

    std::int64_t policyId = 0;
    // A missing passing average is stored as SQL NULL.
    const store::Param passingParam = passing ? store::Param{*passing} : store::Param{nullptr};
    if (existing) {
        policyId = existing->id;
        ctx.db.exec(kUpdatePolicy, {policyId, name, scale, text, passingParam, ctx.now});
        // Categories left out are removed, unless assessments use them.
        for (const auto& old : existing->categories) {
            bool kept = false;
            // A stored category is kept only when some incoming entry carries its id; a slug or
            // name that matches without the id does not keep it.
            for (const auto& c : categories) kept = kept || (c.id && *c.id == old.id);
            if (kept) continue;
            if (ctx.db.one(kCategoryInUse, {old.id}))
                throw conflict("La catégorie " + quoted(old.name) +
                               " est utilisée par des évaluations : impossible de la retirer.");
            ctx.db.exec(kDeleteCategory, {old.id});
        }
        for (const auto& c : categories)
            if (c.id) ctx.db.exec(kParkSlug, {*c.id});  // slugs may be swapped between kept categories
    } else {
        policyId = ctx.db.query(kInsertPolicy, {schoolId, yearId, name, scale, text, passingParam, ctx.now}).first().integer(0);
    }
    // Positions start at 1 and follow the request's order.
    std::int64_t position = 0;
    for (const auto& c : categories) {
        ++position;
        if (c.id) {
            bool ours = false;
            // An id must name one of this policy's stored categories. On creation `existing` is
            // empty, so any id is refused.
            if (existing)
                for (const auto& old : existing->categories) ours = ours || old.id == *c.id;
            if (!ours) throw unprocessable("Catégorie inconnue pour cette politique.", "categories");
            ctx.db.exec(kUpdateCategory, {*c.id, c.name, c.slug, c.maxGrade, c.coefficient, position});
        } else {
            ctx.db.exec(kInsertCategory, {policyId, c.name, c.slug, c.maxGrade, c.coefficient, position});
        }
    }
    // The levels are replaced as a whole: all links are cleared, then the requested ones are
    // inserted.
    ctx.db.exec(kClearLevels, {policyId});
    for (const auto& l : levels) ctx.db.exec(kInsertLevel, {policyId, schoolId, yearId, l});
    // Reads the policy back so that the answer shows what was stored, including new category ids.
    // An update answers 200 and a creation answers 201.
    auto saved = findPolicy(ctx.db, policyId);
    return http::jsonAnswer(existing ? 200 : 201,
                            json::object{{"message", existing ? "Politique mise à jour" : "Politique créée"},
                                         {"policy", policyJson(ctx.db, *saved)}});
}

// Refused with 409 while any assessment uses one of the policy's categories. Rows are then removed
// children first: level links, then categories, then the policy.
http::Response deletePolicy(http::Context& ctx) {
    const auto id = ctx.idParam("id");
    if (ctx.db.one(kPolicyInUse, {id}))
        throw conflict("Des évaluations utilisent cette politique : impossible de la supprimer.");
    ctx.db.exec(kClearLevels, {id});
    ctx.db.exec(kDeleteCategories, {id});
    ctx.db.exec(kDeletePolicy, {id});
    return http::ok(json::object{{"message", "Politique supprimée"}});
}

http::Response testFormula(http::Context& ctx) {
    // The returned id is not used.
    ctx.userId();
    const auto& body = ctx.body();
    const auto text = json::requireString(body, "formula");
    std::vector<std::string> slugs;
    json::array errors;
    // Slugs are trimmed. An empty slug is kept as a placeholder, so that each later slug keeps its
    // index and lines up with `grades`; compile skips empty slugs. An invalid slug adds an error
    // but is still passed on, so compile can report it as well.
    if (const auto* list = optArray(body, "categorySlugs")) {
        if (list->size() > kMaxCategories)
            throw unprocessable(std::to_string(kMaxCategories) + " catégories au plus.", "categorySlugs");
        for (const auto& v : *list) {
            if (!v.is_string()) throw badRequest("Chaque identifiant doit être un texte.", "categorySlugs");
            auto slug = json::trim(v.as_string());
            if (!slug.empty() && !formula::validSlug(slug))
                errors.push_back(json::value("Identifiant " + quoted(slug) +
                                             " invalide : lettres minuscules sans accents, chiffres et _ uniquement."));
            slugs.push_back(slug);
        }
    }
    // One grade list for each slug, index for index.
    std::vector<std::vector<formula::Grade>> grades(slugs.size());
    auto it = body.find("testData");
    if (it != body.end() && !it->value().is_null()) {
        if (!it->value().is_object()) throw badRequest("Le champ « testData » doit être un objet.", "testData");
        std::size_t count = 0;
        // Each key of testData fills every slug equal to it, and keys that match no slug are
        // ignored. The count limit covers all series together. Each sample grade has weight 1,
        // e.g. {"interro": [12, 14]} with slugs [interro] gives grades[0] = {12,1}, {14,1}.
        for (const auto& [key, values] : it->value().as_object()) {
            if (!values.is_array()) throw badRequest("Chaque série de notes doit être une liste.", "testData");
            std::vector<formula::Grade> sample;
            for (const auto& v : values.as_array()) {
                if (++count > kMaxSampleValues)
                    throw unprocessable(std::to_string(kMaxSampleValues) + " notes d'essai au plus.", "testData");
                if (!v.is_number()) throw badRequest("Chaque note d'essai doit être un nombre.", "testData");
                sample.push_back({v.to_number<double>(), 1});
            }
            for (std::size_t i = 0; i < slugs.size(); ++i)
                if (!slugs[i].empty() && slugs[i] == std::string_view(key)) grades[i] = sample;
        }
    }
    std::optional<double> result;
    auto compiled = formula::Formula::compile(text, slugs);
    // Either every compile fault or the evaluation's single fault is added to the slug errors.
    if (auto* faults = std::get_if<std::vector<formula::Error>>(&compiled)) {
        for (const auto& e : *faults) errors.push_back(json::value(errorText(e)));
    } else {
        auto r = std::get<formula::Formula>(compiled).evaluate(grades);
        if (r.error) errors.push_back(json::value(errorText(*r.error)));
        else if (r.value) result = formula::round2(*r.value);
    }
    // valid is false as soon as there is any error, whether from a slug, the syntax or the
    // evaluation.
    const bool valid = errors.empty();
    return http::ok(json::object{{"valid", valid},
                                 {"result", valid && result ? number(*result) : json::value(nullptr)},
                                 {"errors", errors}});
}

// Works only in the current year. A teacher who teaches a summer class of this classroom in that
// year gets through without the regular teaching check, as non-staff. Every other caller goes
// through requireClassAccess with no course.
http::Response classPolicyContext(http::Context& ctx) {
    const auto classroomId = ctx.idParam("id");
    const auto year = staff::currentYear(ctx.db);
    // The class's teachers of the year, and those of its summer courses (their assessments use the policy).
    auto schoolId = pedagogy::classroomSchool(ctx.db, classroomId);
    if (!schoolId) throw notFound("Classe introuvable.");
    auto a = access::requireSchoolRoles(ctx, *schoolId, access::PedagogyLeadRoles | access::Teacher);
    const bool summerTeacher = !a.admin && !(a.roles & access::PedagogyLeadRoles) && a.membershipId &&
                               summer::teachesSummerClassInYear(ctx.db, *a.membershipId, classroomId, year.id);
    auto access = summerTeacher ? ClassAccess{*schoolId, a.membershipId, false}
                                : requireClassAccess(ctx, classroomId, year.id, std::nullopt);
    auto policy = classPolicy(ctx.db, classroomId, year.id);
    if (!policy) throw notFound("Aucune politique de notation configurée pour cette classe.");
    // Dates are compared as strings, which orders them correctly for fixed-width year-month-day
    // text.
    const auto today = core::schoolToday(ctx.db, access.schoolId, ctx.now);
    json::array periods;
    json::value current = nullptr;
    for (const auto& p : schoolPeriods(ctx.db, access.schoolId, year.id)) {
        periods.push_back(json::object{{"id", json::id(p.id)}, {"name", p.name}, {"startDate", p.startDate},
                                       {"endDate", p.endDate}});
        // When periods overlap, the first one listed that covers today becomes the current period.
        if (current.is_null() && p.startDate <= today && today <= p.endDate) current = json::id(p.id);
    }
    return http::ok(json::object{{"policy", policyJson(ctx.db, *policy)}, {"periods", periods}, {"currentPeriodId", current}});
}

}  // namespace norbela::grading
