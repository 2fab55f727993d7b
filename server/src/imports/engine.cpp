// The routes of an import kind: the upload read into a stored plan, its corrections, the single run
// and the template. The plan itself, its matching and its preview are in plan.hpp.
#include <algorithm>
#include <set>

#include "common/errors.hpp"
#include "common/log.hpp"
#include "core/schools.hpp"
#include "docs/csv.hpp"
#include "enrolment/students.hpp"
#include "http/uploads.hpp"
#include "imports/plan.hpp"

namespace norbela::imports {
namespace {

// Takes the in-progress year with the latest start_year when more than one is flagged.
constexpr const char* kCurrentYear = "SELECT id FROM academic_years WHERE in_progress = 1 ORDER BY start_year DESC";
constexpr const char* kInsertPlan =
    "INSERT INTO import_plans (school_id, kind, user_id, file_name, content, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
constexpr const char* kPlan =
    "SELECT school_id, kind, user_id, content, result, created_at FROM import_plans WHERE id = $1";
constexpr const char* kUpdatePlan = "UPDATE import_plans SET content = $2 WHERE id = $1";
constexpr const char* kStoreResult = "UPDATE import_plans SET result = $2, ran_at = $3 WHERE id = $1";
// Only plans that never ran are purged; a run plan keeps its stored report so that a repeated run
// can answer it.
constexpr const char* kPurgeOldPlans = "DELETE FROM import_plans WHERE created_at < $1 AND result IS NULL";

constexpr std::int64_t kPlanLifetime = 24 * 3600;

std::int64_t currentYear(store::Connection& db) {
    auto y = db.one(kCurrentYear);
    if (!y) throw unprocessable("Aucune année scolaire en cours.");
    return y->integer(0);
}

// Every route that builds a scope fails with 422 when no school year is in progress.
Scope scopeOf(http::Context& ctx) {
    return Scope{ctx.db, ctx.schoolId(), currentYear(ctx.db), ctx.userId(), ctx.now,
                 core::schoolToday(ctx.db, ctx.schoolId(), ctx.now), &ctx};
}

struct StoredPlan {
    std::int64_t id = 0;
    Plan plan;
    std::optional<std::string> result;
};

// The caller's plan of this kind in this school: 404 for anyone else's, 410 once expired.
StoredPlan planOfPath(http::Context& ctx, const Kind& kind, bool lock) {
    StoredPlan p;
    const auto& raw = ctx.param("planId");
    // Only digits, and at most 18 of them, so stoll cannot overflow. Anything else gets the same
    // 404 as an unknown plan.
    if (raw.empty() || raw.size() > 18 || raw.find_first_not_of("0123456789") != std::string::npos)
        throw notFound("Plan d'import introuvable.");
    p.id = std::stoll(raw);
    auto row = lock ? ctx.db.lockForUpdate(kPlan, {p.id}) : ctx.db.one(kPlan, {p.id});
    // A plan of another school, kind or user gives the same 404 as a missing one.
    if (!row || row->integer(0) != ctx.schoolId() || row->text(1) != kind.path() || row->integer(2) != ctx.userId())
        throw notFound("Plan d'import introuvable.");
    p.result = row->optText(4);
    // Only a plan that never ran expires. Created at 1000 with a lifetime of 86400, it answers 410
    // from now = 87401 on.
    if (!p.result && row->integer(5) + kPlanLifetime < ctx.now)
        throw ApiError(410, "Le plan d'import a expiré. Rechargez le fichier.");
    p.plan = loadPlan(row->text(3));
    return p;
}

http::Response validateFile(http::Context& ctx, const Kind& kind) {
    auto scope = scopeOf(ctx);
    auto parts = uploads::parseMultipart(ctx.req);
    auto file = std::find_if(parts.begin(), parts.end(), [](const uploads::Part& p) { return p.name == "file"; });
    if (file == parts.end() || file->data.empty()) throw unprocessable("Fournissez un fichier CSV.", "file");
    // A missing extension is accepted, and the comparison ignores case: "liste.CSV" gives "csv".
    auto dot = file->filename.rfind('.');
    auto ext = dot == std::string::npos ? std::string() : json::lower(file->filename.substr(dot + 1));
    if (!ext.empty() && ext != "csv" && ext != "txt" && ext != "xlsx")
        throw unprocessable("Fournissez un fichier CSV.", "file");
    Table table;
    try {
        table = readSpreadsheet(file->data);
    } catch (const ReadError& e) {
        throw unprocessable(e.what(), "file");
    }
    Plan plan;
    plan.headers = table.headers;
    plan.lines = std::move(table.lines);
    auto matches = mapHeaders(table.headers, kind.columns());
    // Unmapped headers stay out of the mapping. If two headers share the same text, emplace keeps
    // the first.
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i].origin == "unmapped") continue;
        plan.mapping.emplace(table.headers[i], matches[i].column);
        plan.origins.emplace(table.headers[i], matches[i].origin);
    }
    suggestValues(kind, scope, plan);
    // Expired plans are purged on each upload, in the same transaction as the new plan.
    ctx.db.exec(kPurgeOldPlans, {ctx.now - kPlanLifetime});
    auto id = ctx.db.query(kInsertPlan, {scope.schoolId, kind.path(), scope.userId, file->filename.substr(0, 200),
                                         savePlan(plan), ctx.now})
                  .first()
                  .integer(0);
    return http::ok(planAnswer(id, evaluate(kind, scope, plan)));
}

// A new column mapping: every header named must be the file's, every column expected, and used once.
void applyMapping(const Kind& kind, const Scope& scope, const json::value& mapping, Plan& plan) {
    // The whole mapping is replaced: a header left out, or mapped to null or "", becomes unmapped.
    // The new maps stay local until every entry passes, so a refusal leaves the plan untouched.
    if (!mapping.is_object()) throw badRequest("« columnMapping » doit être un objet.", "columnMapping");
    std::set<std::string> expected;
    for (const auto& c : kind.columns()) expected.insert(c.name);
    Mapping next, origins;
    std::set<std::string> used;
    for (const auto& [rawKey, colValue] : mapping.as_object()) {
        std::string raw(rawKey);
        if (colValue.is_null()) continue;
        if (!colValue.is_string()) throw badRequest("Une colonne doit être un texte.", "columnMapping");
        std::string column(colValue.as_string());
        if (column.empty()) continue;
        if (std::find(plan.headers.begin(), plan.headers.end(), raw) == plan.headers.end())
            throw unprocessable("Le fichier n'a pas de colonne « " + raw + " ».", "columnMapping");
        if (!expected.count(column)) throw unprocessable("Colonne inconnue : « " + column + " ».", "columnMapping");
        // Each expected column may receive at most one file header.
        if (!used.insert(column).second)
            throw unprocessable("La colonne « " + column + " » est choisie pour deux colonnes du fichier.",
                                "columnMapping");
        next[raw] = column;
        auto before = plan.mapping.find(raw);
        // A header that keeps its previous column keeps that column's earlier origin; any changed
        // or new choice is marked "user".
        origins[raw] = before != plan.mapping.end() && before->second == column && plan.origins.count(raw)
                           ? plan.origins[raw]
                           : "user";
    }
    plan.mapping = std::move(next);
    plan.origins = std::move(origins);
    // Value suggestions depend on the mapping, so they are computed again.
    suggestValues(kind, scope, plan);
}

// The user's values for the dimensions listed, each replacing that dimension's overrides.
void applyOverrides(const Kind& kind, const json::value& values, Plan& plan) {
    // Each dimension named in the object has all its overrides replaced; dimensions not named keep
    // theirs. A refusal part-way leaves earlier dimensions changed only in memory, because
    // updatePlan then never saves.
    if (!values.is_object()) throw badRequest("« valueOverrides » doit être un objet.", "valueOverrides");
    std::set<std::string> dimensionColumns;
    for (const auto& d : kind.dimensions()) dimensionColumns.insert(d.column);
    for (const auto& [colKey, map] : values.as_object()) {
        std::string column(colKey);
        if (!dimensionColumns.count(column))
            throw unprocessable("Colonne inconnue : « " + column + " ».", "valueOverrides");
        if (!map.is_object()) throw badRequest("Les correspondances doivent être un objet.", "valueOverrides");
        Mapping next;
        for (const auto& [raw, v] : map.as_object()) {
            if (!v.is_string() && !v.is_null()) throw badRequest("Une valeur doit être un texte.", "valueOverrides");
            if (v.is_null()) continue;
            // A null value, or one that is blank after trimming, removes that raw value's
            // override.
            auto text = json::trim(v.as_string());
            if (!text.empty()) next[std::string(raw)] = text;
        }
        plan.overrides[column] = std::move(next);
    }
}

http::Response updatePlan(http::Context& ctx, const Kind& kind) {
    auto scope = scopeOf(ctx);
    const auto& b = ctx.body();
    // Locked so that concurrent corrections and a run cannot interleave on the same plan.
    auto stored = planOfPath(ctx, kind, true);
    if (stored.result) throw conflict("Cet import a déjà été exécuté. Rechargez le fichier pour un nouvel import.");
    auto mapping = b.if_contains("columnMapping");
    auto values = b.if_contains("valueOverrides");
    if (!mapping && !values) throw unprocessable("Indiquez « columnMapping » ou « valueOverrides ».");
    if (mapping) applyMapping(kind, scope, *mapping, stored.plan);
    // Overrides come after applyMapping's fresh suggestions, so the user's values win for the
    // dimensions listed.
    if (values) applyOverrides(kind, *values, stored.plan);
    ctx.db.exec(kUpdatePlan, {stored.id, savePlan(stored.plan)});
    return http::ok(planAnswer(stored.id, evaluate(kind, scope, stored.plan)));
}

http::Response runPlan(http::Context& ctx, const Kind& kind) {
    const auto& b = ctx.body();
    // planId may arrive as a string or as a JSON integer. It is stored in the path parameters so
    // that planOfPath reads it like the PATCH route does.
    auto planId = json::optString(b, "planId");
    std::string idText = planId.value_or("");
    if (!planId) {
        auto n = json::optInteger(b, "planId");
        if (n) idText = std::to_string(*n);
    }
    if (idText.empty()) throw unprocessable("Le plan d'import est requis.", "planId");
    ctx.params["planId"] = idText;
    // The plan row stays locked until the end: a second run waits, then answers the stored report.
    auto stored = planOfPath(ctx, kind, true);
    // A plan that already ran answers its stored report again and writes nothing.
    if (stored.result) return http::ok(json::parseObject(*stored.result));
    auto scope = scopeOf(ctx);
    // The plan is evaluated again against the current data, so the lines written can differ from
    // the last preview.
    auto ev = evaluate(kind, scope, stored.plan);
    std::map<std::string, std::int64_t> counts;
    for (const auto& c : kind.resultCounters()) counts[c] = 0;
    json::array errors;
    kind.startRun(scope);
    for (const auto& line : ev.valid) {
        // Each line gets its own savepoint, so one refused line does not undo the lines already
        // written.
        ctx.db.savepoint("import_line");
        // This remembers the matricule counter before the line, so a refused line gives its
        // numbers back.
        auto number = scope.matricules ? scope.matricules->last() : 0;
        // A line refused while writing is rolled back alone, with the numbers it took.
        auto refuse = [&](const std::string& message) {
            ctx.db.rollbackTo("import_line");
            // Releasing after the rollback removes the savepoint, so the next line can reuse the
            // name. Only ApiError and UniqueViolation are caught; any other exception aborts the
            // whole run with no report stored.
            ctx.db.release("import_line");
            if (scope.matricules) scope.matricules->rewind(number);
            errors.push_back(json::object{{"line", line.number}, {"message", message}});
        };
        try {
            kind.write(scope, line, counts);
            ctx.db.release("import_line");
        } catch (const ApiError& e) {
            refuse(e.what());
        } catch (const store::UniqueViolation&) {
            refuse("Cette valeur est déjà utilisée par un autre enregistrement.");
        }
    }
    kind.finishRun(scope);
    json::object result;
    for (const auto& [k, v] : counts) result[k] = v;
    // skippedErrors are lines refused during evaluation; errors are lines refused while writing.
    result["skippedErrors"] = ev.errors;
    result["errors"] = errors;
    // The report is saved while the row is still locked, so a waiting second run finds it.
    ctx.db.exec(kStoreResult, {stored.id, json::serialize(result), ctx.now});
    // The number written is the valid lines minus those refused while writing.
    log::info("import " + kind.path() + " : plan " + std::to_string(stored.id) + ", " +
              std::to_string(ev.valid.size() - errors.size()) + " ligne(s) écrite(s)");
    return http::ok(result);
}

http::Response downloadTemplate(const Kind& kind) {
    csv::Writer w;
    std::vector<std::string> header;
    for (const auto& c : kind.columns()) header.push_back(c.name);
    w.row(header);
    w.row(kind.templateExample());
    // Spreadsheet programs expect CRLF line ends.
    std::string text;
    // A bare "\n" becomes "\r\n", and an existing "\r\n" is not doubled: "a,b\n" gives "a,b\r\n".
    for (char c : w.text()) {
        if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
        text += c;
    }
    return http::document(text, "text/csv; charset=utf-8", kind.templateName());
}

}  // namespace

const std::string& LineView::cell(const std::string& column) const {
    // Returning a reference to a static empty string keeps the result valid after the call for an
    // absent column.
    static const std::string empty;
    auto it = cells.find(column);
    return it == cells.end() ? empty : it->second;
}

std::optional<std::string> LineView::one(const std::string& column) const {
    auto it = resolved.find(column);
    // The value is given only when it resolved to exactly one value; zero or several give nullopt.
    if (it == resolved.end() || it->second.size() != 1) return std::nullopt;
    return it->second.front();
}

// All four routes sit under the school path and share one role rule, so only callers with those
// roles in that school reach them.
void registerKindRoutes(http::Router& r, std::shared_ptr<const Kind> kind, std::uint32_t roles) {
    const auto base = "/api/schools/{schoolId}/" + kind->path();
    const auto rule = http::schoolRoles("schoolId", roles);
    // The upload is a spreadsheet of at most 4 MiB, in a multipart body.
    http::RouteOptions upload{.bodyLimit = 5 * 1024 * 1024};
    r.post(base + "/validate", rule, [kind](http::Context& ctx) { return validateFile(ctx, *kind); }, upload);
    // The correction and run routes keep the server's default body limit.
    r.patch(base + "/plan/{planId}", rule, [kind](http::Context& ctx) { return updatePlan(ctx, *kind); });
    r.post(base + "/run", rule, [kind](http::Context& ctx) { return runPlan(ctx, *kind); });
    r.get(base + "/template", rule, [kind](http::Context&) { return downloadTemplate(*kind); });
}

}  // namespace norbela::imports
