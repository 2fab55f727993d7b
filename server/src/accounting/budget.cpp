// The budget of a school for a year: lines taken from the catalogue of items, planned amounts, and
// realised amounts computed on every read from the books (never stored, so never stale).
#include <cmath>

#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// The filter is skipped when $1 is null, so every template is listed. With the types revenue and
// expense, DESC puts revenue items before expense items, and within each type the stored position
// decides the order.
constexpr const char* kTemplates =
    "SELECT id, name, rubric, type FROM budget_item_templates WHERE (CAST($1 AS TEXT) IS NULL OR type = CAST($1 AS TEXT)) "
    "ORDER BY type DESC, position, id";
constexpr const char* kTemplate = "SELECT id, type FROM budget_item_templates WHERE id = $1";
constexpr const char* kBudgetOf = "SELECT id, title, description, year_id FROM budgets WHERE school_id = $1 AND year_id = $2";
// The columns are id, school_id and year_id, in that order. Callers of editableBudget read them as
// integer(0), integer(1) and integer(2); deleteLine relies on the school and year positions to
// look up expense totals.
constexpr const char* kLockBudget = "SELECT id, school_id, year_id FROM budgets WHERE id = $1";
constexpr const char* kSchoolOfBudget = "SELECT school_id FROM budgets WHERE id = $1";
constexpr const char* kInsertBudget =
    "INSERT INTO budgets (school_id, year_id, title, description, created_at) VALUES ($1, $2, $3, $4, $5) RETURNING id";
// Column positions as budgetJson reads them: 0 line id, 1 category, 2 template id, 3 template
// name, 4 rubric (null when none), 5 planned amount, 6 notes, 7 auto source.
constexpr const char* kLines =
    "SELECT l.id, l.category, t.id, t.name, t.rubric, l.planned_amount, l.notes, l.auto_source FROM budget_lines l "
    "JOIN budget_item_templates t ON t.id = l.template_id WHERE l.budget_id = $1 ORDER BY l.id";
constexpr const char* kLine = "SELECT id, category, template_id, auto_source FROM budget_lines WHERE id = $1 AND budget_id = $2";
// addLine uses this query to keep each template at most once per budget.
constexpr const char* kSameTemplate = "SELECT 1 FROM budget_lines WHERE budget_id = $1 AND template_id = $2";
// checkSingleTuitionLine looks only at the first row, because addLine and updateLine allow no more
// than one such line.
constexpr const char* kTuitionLine = "SELECT id FROM budget_lines WHERE budget_id = $1 AND auto_source = 'tuition'";
constexpr const char* kInsertLine =
    "INSERT INTO budget_lines (budget_id, template_id, category, planned_amount, notes, auto_source, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
constexpr const char* kUpdateLine = "UPDATE budget_lines SET planned_amount = $2, notes = $3, auto_source = $4 WHERE id = $1";
constexpr const char* kDeleteLine = "DELETE FROM budget_lines WHERE id = $1";
// COALESCE turns "no completed payment" into 0, so the result always has a row and budgetJson can
// call first() without checking.
constexpr const char* kTuition =
    "SELECT COALESCE(SUM(amount), 0) FROM fee_payments WHERE school_id = $1 AND year_id = $2 AND status = 'completed'";
constexpr const char* kYearStart = "SELECT start_year FROM academic_years WHERE id = $1";
// Adds the number of recettes and external donations that point at the line. Expense links are not
// counted here; deleteLine checks them separately through expenseTotals.
constexpr const char* kLineUses =
    "SELECT (SELECT COUNT(*) FROM recettes WHERE budget_line_id = $1) + "
    "(SELECT COUNT(*) FROM external_donations WHERE budget_line_id = $1)";

// Execution rate as a whole percent, rounded half away from zero by llround. For example, actual
// 750 against planned 2000 gives 37.5, which becomes 38. A planned amount of 0 or less returns 0
// instead of dividing by zero.
std::int64_t rate(std::int64_t actual, std::int64_t planned) {
    return planned > 0 ? static_cast<std::int64_t>(std::llround(static_cast<double>(actual) * 100.0 / static_cast<double>(planned))) : 0;
}

// A budget can be changed while its year is in progress or still to come.
bool editableYear(store::Connection& db, std::int64_t yearId) {
    // Compares the start_year of the given year with that of the current year, so the current year
    // and any later year are editable. If either year has no row, the result is false.
    auto current = staff::currentYear(db);
    auto start = db.query(kYearStart, {yearId});
    auto currentStart = db.query(kYearStart, {current.id});
    return !start.empty() && !currentStart.empty() && start.first().integer(0) >= currentStart.first().integer(0);
}

// b is a kBudgetOf row (id, title, description, year_id). Realised amounts are rebuilt here on
// every call: a revenue line gets the completed tuition total when its auto source is tuition,
// plus whatever revenueTotals assigns to it. For example, 500000 of tuition plus 20000 of linked
// recettes gives 520000.
json::object budgetJson(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, const store::Row& b) {
    auto budgetId = b.integer(0);
    auto revenue = revenueTotals(db, schoolId, yearId);
    auto expense = expenseTotals(db, schoolId, yearId);
    auto tuition = db.query(kTuition, {schoolId, yearId}).first().integer(0);
    json::array revenueLines, expenseLines;
    std::int64_t plannedRevenue = 0, actualRevenue = 0, plannedExpense = 0, actualExpense = 0;
    for (const auto& l : db.query(kLines, {budgetId}).rows) {
        auto id = l.integer(0);
        auto category = l.text(1);
        auto planned = l.integer(5);
        auto autoSource = l.optText(7);
        std::int64_t actual = 0;
        if (category == "revenue") {
            actual = autoSource && *autoSource == "tuition" ? tuition : 0;
            if (auto it = revenue.byBudgetLine.find(id); it != revenue.byBudgetLine.end()) actual += it->second;
        } else if (auto it = expense.byBudgetLine.find(id); it != expense.byBudgetLine.end()) {
            actual = it->second;
        }
        // "name" and "template.name" both come from column 3, the template's name; a line has no
        // name of its own.
        json::object line{{"id", json::id(id)},
                          {"category", category},
                          {"template", json::object{{"id", json::id(l.integer(2))}, {"name", l.text(3)}}},
                          {"rubric", l.isNull(4) ? json::value(nullptr) : json::value(json::object{{"name", l.text(4)}})},
                          {"name", l.text(3)},
                          {"plannedAmount", planned},
                          {"actualAmount", actual},
                          {"executionRate", rate(actual, planned)},
                          {"autoSource", json::textOrNull(autoSource)},
                          {"notes", json::textOrNull(l.optText(6))}};
        if (category == "revenue") {
            plannedRevenue += planned;
            actualRevenue += actual;
            revenueLines.push_back(std::move(line));
        } else {
            plannedExpense += planned;
            actualExpense += actual;
            expenseLines.push_back(std::move(line));
        }
    }
    // The balance uses planned amounts only. Planned revenue of 1000000 against planned expense of
    // 1200000 gives -200000, so isBalanced is false; equal totals count as balanced.
    auto balance = plannedRevenue - plannedExpense;
    return {{"id", json::id(budgetId)},
            {"title", b.text(1)},
            {"description", json::textOrNull(b.optText(2))},
            {"isEditable", editableYear(db, yearId)},
            {"plannedRevenue", plannedRevenue},
            {"actualRevenue", actualRevenue},
            {"plannedExpense", plannedExpense},
            {"actualExpense", actualExpense},
            {"balance", balance},
            {"isBalanced", balance >= 0},
            {"revenueLines", revenueLines},
            {"expenseLines", expenseLines}};
}

// When the year has no budget, "budget" is null while "year" is still returned, so the client
// knows which year it asked about.
http::Response getBudget(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    auto rows = ctx.db.query(kBudgetOf, {ctx.schoolId(), year.id});
    json::value budget = nullptr;
    if (!rows.empty()) budget = budgetJson(ctx.db, ctx.schoolId(), year.id, rows.first());
    return http::ok(json::object{{"budget", budget}, {"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}}});
}

// Without a yearId the current year is used. The year must still be editable, and there can be
// only one budget per school and year; both checks run before anything is written.
http::Response createBudget(http::Context& ctx) {
    const auto& body = ctx.body();
    auto yearId = json::optInteger(body, "yearId");
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    if (!editableYear(ctx.db, year.id))
        throw conflict("Cette année scolaire est terminée : son budget ne peut plus être créé.");
    if (!ctx.db.query(kBudgetOf, {ctx.schoolId(), year.id}).empty())
        throw conflict("Un budget existe déjà pour cette année scolaire.");
    auto title = json::optString(body, "title").value_or("");
    // The 200-character limit is checked after the default title is filled in, so an overlong year
    // label would also be refused.
    if (title.empty()) title = "Budget " + year.label;
    if (title.size() > 200) throw unprocessable("Le titre est trop long (200 caractères au plus).", "title");
    auto description = json::optString(body, "description");
    // An empty description is stored the same way as an absent one.
    if (description && description->empty()) description.reset();
    auto id = ctx.db.query(kInsertBudget, {ctx.schoolId(), year.id, title, store::optText(description), ctx.now}).first().integer(0);
    return http::created(json::object{{"message", "Budget créé."}, {"budget", json::object{{"id", json::id(id)}}}});
}

// The budget of the path, locked, and refused when its year is over.
store::Row editableBudget(http::Context& ctx) {
    // Every line handler calls this first, so a missing budget or a past year is refused before
    // any line is read or written.
    auto b = ctx.db.lockForUpdate(kLockBudget, {ctx.idParam("id")});
    if (!b) throw notFound("Budget introuvable.");
    if (!editableYear(ctx.db, b->integer(2)))
        throw conflict("Ce budget n'est plus modifiable : son année scolaire est terminée.");
    return *b;
}

// An absent or empty value means no auto source. "tuition" is the only accepted value, and only a
// revenue line may carry it.
std::optional<std::string> readAutoSource(const json::object& body, const std::string& category) {
    auto v = json::optString(body, "autoSource");
    if (!v || v->empty()) return std::nullopt;
    if (*v != "tuition") throw unprocessable("Source automatique inconnue.", "autoSource");
    if (category != "revenue")
        throw unprocessable("Seule une ligne de recettes peut être alimentée par les scolarités.", "autoSource");
    return v;
}

// The planned amount is required on both add and update; json::optAmount does the parsing and
// checking.
std::int64_t readPlanned(const json::object& body) {
    auto planned = json::optAmount(body, "plannedAmount", "Montant prévu");
    if (!planned) throw unprocessable("Le montant prévu est requis.", "plannedAmount");
    return *planned;
}

// exceptLine lets updateLine keep tuition on the line that already has it. addLine passes nullopt,
// so any existing tuition line blocks a second one.
void checkSingleTuitionLine(http::Context& ctx, std::int64_t budgetId, std::optional<std::int64_t> exceptLine) {
    auto rows = ctx.db.query(kTuitionLine, {budgetId});
    if (!rows.empty() && (!exceptLine || rows.first().integer(0) != *exceptLine))
        throw conflict("Une seule ligne du budget peut être alimentée par les scolarités.");
}

// Empty notes become absent. The limit applies to size(), which counts bytes of the string, not
// characters.
std::optional<std::string> readNotes(const json::object& body) {
    auto notes = json::optString(body, "notes");
    if (notes && notes->empty()) notes.reset();
    if (notes && notes->size() > 1000) throw unprocessable("Les notes sont trop longues (1000 caractères au plus).", "notes");
    return notes;
}

// The category comes from the chosen template, not from the body. Checks run in this order:
// template, planned amount, notes, auto source, duplicate template, single tuition line.
http::Response addLine(http::Context& ctx) {
    auto budget = editableBudget(ctx);
    const auto& body = ctx.body();
    auto templateId = json::optInteger(body, "templateId");
    if (!templateId) throw unprocessable("Choisissez un poste du budget.", "templateId");
    auto t = ctx.db.query(kTemplate, {*templateId});
    if (t.empty()) throw unprocessable("Poste du budget inconnu.", "templateId");
    auto category = t.first().text(1);
    auto planned = readPlanned(body);
    auto notes = readNotes(body);
    auto autoSource = readAutoSource(body, category);
    if (!ctx.db.query(kSameTemplate, {budget.integer(0), *templateId}).empty())
        throw conflict("Ce poste figure déjà au budget.");
    if (autoSource) checkSingleTuitionLine(ctx, budget.integer(0), std::nullopt);
    auto id = ctx.db.query(kInsertLine, {budget.integer(0), *templateId, category, planned, store::optText(notes),
                                         store::optText(autoSource), ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"message", "Ligne ajoutée au budget."}, {"line", json::object{{"id", json::id(id)}}}});
}

// Filtering by the budget id means a line that belongs to another budget is reported as not found.
store::Row lineOf(http::Context& ctx, const store::Row& budget) {
    auto rows = ctx.db.query(kLine, {ctx.idParam("lineId"), budget.integer(0)});
    if (rows.empty()) throw notFound("Ligne budgétaire introuvable.");
    return rows.first();
}

// Category and template cannot change. kUpdateLine rewrites the planned amount, notes and auto
// source together, so a field left out of the body is passed as an empty optional rather than
// kept.
http::Response updateLine(http::Context& ctx) {
    auto budget = editableBudget(ctx);
    auto line = lineOf(ctx, budget);
    const auto& body = ctx.body();
    auto planned = readPlanned(body);
    auto notes = readNotes(body);
    auto autoSource = readAutoSource(body, line.text(1));
    if (autoSource) checkSingleTuitionLine(ctx, budget.integer(0), line.integer(0));
    ctx.db.exec(kUpdateLine, {line.integer(0), planned, store::optText(notes), store::optText(autoSource)});
    return http::ok(json::object{{"message", "Ligne budgétaire mise à jour."}});
}

// A line that any recette or external donation points to, or that expenseTotals lists under its
// id, cannot be deleted. The expense lookup is skipped when the count is already above zero.
http::Response deleteLine(http::Context& ctx) {
    auto budget = editableBudget(ctx);
    auto line = lineOf(ctx, budget);
    auto uses = ctx.db.query(kLineUses, {line.integer(0)}).first().integer(0);
    if (uses == 0) {
        auto spent = expenseTotals(ctx.db, budget.integer(1), budget.integer(2)).byBudgetLine;
        if (spent.count(line.integer(0))) uses = 1;
    }
    if (uses > 0)
        throw conflict("Des opérations sont rattachées à cette ligne : rattachez-les à une autre ligne avant de la supprimer.");
    ctx.db.exec(kDeleteLine, {line.integer(0)});
    return http::ok(json::object{{"message", "Ligne supprimée du budget."}});
}

// An absent or empty type lists both kinds; any other value than revenue or expense is a bad
// request.
http::Response listTemplates(http::Context& ctx) {
    auto type = ctx.query("type");
    if (type && !type->empty() && *type != "revenue" && *type != "expense")
        throw badRequest("Type de poste inconnu : revenue ou expense.", "type");
    json::array items;
    for (const auto& r : ctx.db.query(kTemplates, {type && !type->empty() ? store::Param{*type} : store::Param{nullptr}}).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))},
                                     {"name", r.text(1)},
                                     {"rubric", r.isNull(2) ? json::value(nullptr) : json::value(json::object{{"name", r.text(2)}})},
                                     {"type", r.text(3)}});
    return http::ok(json::object{{"items", items}});
}

// Lets recordRoles resolve the school that owns the {id} budget before the line handlers run.
std::optional<std::int64_t> schoolOfBudget(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kSchoolOfBudget, id);
}

}  // namespace

// Line routes are authorised through the budget's school, found by schoolOfBudget. The template
// catalogue only requires a signed-in user.
void registerBudgetRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    const auto budget = http::recordRoles("id", schoolOfBudget, "Budget introuvable.", AccountingRoles);
    r.get("/api/budget-item-templates", http::signedIn("one catalogue for every school"), listTemplates, http::kKeptAnswer);
    r.get("/api/schools/{schoolId}/budget", school, getBudget);
    r.post("/api/schools/{schoolId}/budget", school, createBudget);
    r.post("/api/budgets/{id}/lines", budget, addLine);
    r.put("/api/budgets/{id}/lines/{lineId}", budget, updateLine);
    r.del("/api/budgets/{id}/lines/{lineId}", budget, deleteLine);
}

}  // namespace norbela::accounting
