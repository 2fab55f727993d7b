// The import plan engine: reading the upload into a stored plan, the column mapping and value
// matching, the checked preview, the corrections, the single run and the templates.
#include "imports/engine.hpp"

#include <algorithm>
#include <set>

#include "common/errors.hpp"
#include "common/log.hpp"
#include "core/schools.hpp"
#include "docs/csv.hpp"
#include "enrolment/students.hpp"
#include "http/uploads.hpp"
#include "imports/reader.hpp"

namespace norbela::imports {
namespace {

constexpr const char* kCurrentYear = "SELECT id FROM academic_years WHERE in_progress = 1 ORDER BY start_year DESC";
constexpr const char* kInsertPlan =
    "INSERT INTO import_plans (school_id, kind, user_id, file_name, content, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
constexpr const char* kPlan =
    "SELECT school_id, kind, user_id, content, result, created_at FROM import_plans WHERE id = $1";
constexpr const char* kUpdatePlan = "UPDATE import_plans SET content = $2 WHERE id = $1";
constexpr const char* kStoreResult = "UPDATE import_plans SET result = $2, ran_at = $3 WHERE id = $1";
constexpr const char* kPurgeOldPlans = "DELETE FROM import_plans WHERE created_at < $1 AND result IS NULL";

constexpr std::int64_t kPlanLifetime = 24 * 3600;
constexpr std::size_t kPreviewRows = 1000;
constexpr double kGuessThreshold = 0.6;

// ---- the stored plan ----

struct Plan {
    std::vector<std::string> headers;
    std::vector<Line> lines;
    std::map<std::string, std::string> mapping;  // raw header -> expected column
    std::map<std::string, std::string> origins;  // raw header -> exact | alias | ai | user
    std::map<std::string, std::map<std::string, std::string>> overrides, suggested;  // column -> raw -> value
};

json::object mapJson(const std::map<std::string, std::string>& m) {
    json::object o;
    for (const auto& [k, v] : m) o[k] = v;
    return o;
}
std::map<std::string, std::string> jsonMap(const json::value* v) {
    std::map<std::string, std::string> m;
    if (!v || !v->is_object()) return m;
    for (const auto& [k, x] : v->as_object())
        if (x.is_string()) m[std::string(k)] = std::string(x.as_string());
    return m;
}
json::object nestedJson(const std::map<std::string, std::map<std::string, std::string>>& m) {
    json::object o;
    for (const auto& [k, v] : m) o[k] = mapJson(v);
    return o;
}
std::map<std::string, std::map<std::string, std::string>> jsonNested(const json::value* v) {
    std::map<std::string, std::map<std::string, std::string>> m;
    if (!v || !v->is_object()) return m;
    for (const auto& [k, x] : v->as_object()) m[std::string(k)] = jsonMap(&x);
    return m;
}

std::string savePlan(const Plan& p) {
    json::array headers, lines;
    for (const auto& h : p.headers) headers.push_back(json::value(h));
    for (const auto& l : p.lines) {
        json::array a{l.number};
        for (const auto& c : l.cells) a.push_back(json::value(c));
        lines.push_back(std::move(a));
    }
    return json::serialize(json::object{{"headers", headers},
                                        {"lines", lines},
                                        {"mapping", mapJson(p.mapping)},
                                        {"origins", mapJson(p.origins)},
                                        {"overrides", nestedJson(p.overrides)},
                                        {"suggested", nestedJson(p.suggested)}});
}

Plan loadPlan(const std::string& text) {
    auto o = json::parseObject(text);
    Plan p;
    for (const auto& h : o.at("headers").as_array()) p.headers.emplace_back(h.as_string());
    for (const auto& lv : o.at("lines").as_array()) {
        const auto& a = lv.as_array();
        Line l;
        l.number = static_cast<int>(a.at(0).as_int64());
        for (std::size_t i = 1; i < a.size(); ++i) l.cells.emplace_back(a[i].as_string());
        p.lines.push_back(std::move(l));
    }
    p.mapping = jsonMap(o.if_contains("mapping"));
    p.origins = jsonMap(o.if_contains("origins"));
    p.overrides = jsonNested(o.if_contains("overrides"));
    p.suggested = jsonNested(o.if_contains("suggested"));
    return p;
}

// ---- matching values ----

std::vector<std::string> splitList(const std::string& cell) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        auto t = json::trim(cur);
        if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        cur.clear();
    };
    for (char c : cell) {
        if (c == ',' || c == ';' || c == '|' || c == '/') flush();
        else cur += c;
    }
    flush();
    return out;
}

struct DimensionState {
    const DimensionSpec* spec = nullptr;
    std::vector<Candidate> candidates;
    std::map<std::string, std::string> byKey;  // matchKey -> candidate label
    std::set<std::string> labels;
    std::vector<std::string> pending;          // raw values without a match, in order of appearance
    std::set<std::string> pendingSet;
    std::map<std::string, std::optional<std::string>> cache;  // raw -> resolved value
};

// The value a raw text surely means, else the user's (or the guessed) choice; nothing when unmatched.
std::optional<std::string> resolve(DimensionState& d, const Plan& plan, const std::string& raw, bool& sure) {
    sure = false;
    const auto& overrides = plan.overrides.count(d.spec->column) ? plan.overrides.at(d.spec->column)
                                                                  : std::map<std::string, std::string>{};
    auto o = overrides.find(raw);
    if (d.spec->kind == "date") {
        if (auto iso = readDate(raw)) {
            sure = true;
            return iso;
        }
        if (o != overrides.end()) return readDate(o->second);
        return std::nullopt;
    }
    if (auto k = d.byKey.find(matchKey(raw)); k != d.byKey.end() && !matchKey(raw).empty()) {
        sure = true;
        return k->second;
    }
    if (o != overrides.end() && d.labels.count(o->second)) return o->second;
    return std::nullopt;
}

// ---- evaluation ----

struct Evaluation {
    json::object summary, columns;
    json::array dimensions;
    std::vector<json::object> rows;  // every line, in file order
    std::vector<LineView> valid;     // the lines a run writes
    std::int64_t errors = 0;
};

Evaluation evaluate(const Kind& kind, const Scope& scope, const Plan& plan) {
    Evaluation ev;
    // Columns.
    std::map<std::string, std::size_t> columnIndex;  // expected column -> header index
    json::array headers, expected, missing;
    for (std::size_t i = 0; i < plan.headers.size(); ++i) {
        const auto& raw = plan.headers[i];
        auto m = plan.mapping.find(raw);
        bool mapped = m != plan.mapping.end() && !columnIndex.count(m->second);
        if (mapped) columnIndex[m->second] = i;
        headers.push_back(json::object{
            {"raw", raw},
            {"column", mapped ? json::value(m->second) : json::value(nullptr)},
            {"origin", mapped ? json::value(plan.origins.count(raw) ? plan.origins.at(raw) : "user")
                              : json::value("unmapped")}});
    }
    std::vector<std::string> missingNames;
    for (const auto& c : kind.columns()) {
        expected.push_back(json::value(c.name));
        if (c.required && !columnIndex.count(c.name)) {
            missing.push_back(json::value(c.name));
            missingNames.push_back(c.name);
        }
    }
    ev.columns = json::object{{"headers", headers}, {"expected", expected}, {"missing", missing}};

    // Dimensions.
    std::vector<DimensionState> dims;
    for (const auto& spec : kind.dimensions()) {
        DimensionState d;
        d.spec = &spec;
        if (spec.kind != "date") {
            d.candidates = kind.candidates(scope, spec.column);
            for (const auto& c : d.candidates) {
                d.labels.insert(c.label);
                d.byKey.emplace(matchKey(c.label), c.label);
                for (const auto& k : c.keys) d.byKey.emplace(matchKey(k), c.label);
            }
        }
        dims.push_back(std::move(d));
    }

    std::map<std::string, int> seen;  // duplicate key -> first line
    std::int64_t valid = 0, duplicates = 0;
    std::map<std::string, std::int64_t> counters;
    for (const auto& name : kind.summaryCounters()) counters[name] = 0;
    std::string missingText;
    for (const auto& n : missingNames) missingText += (missingText.empty() ? "" : ", ") + n;

    for (const auto& line : plan.lines) {
        LineView view;
        view.number = line.number;
        for (const auto& [col, idx] : columnIndex) view.cells[col] = idx < line.cells.size() ? line.cells[idx] : "";
        json::object normalized;
        for (auto& d : dims) {
            const auto& cell = view.cell(d.spec->column);
            if (cell.empty()) continue;
            auto pieces = d.spec->list ? splitList(cell) : std::vector<std::string>{cell};
            std::vector<std::string> resolvedValues;
            for (const auto& piece : pieces) {
                bool sure = false;
                std::optional<std::string> value;
                if (auto c = d.cache.find(piece); c != d.cache.end()) {
                    value = c->second;
                } else {
                    value = resolve(d, plan, piece, sure);
                    d.cache.emplace(piece, value);
                }
                if (value) {
                    view.resolved[d.spec->column].push_back(*value);
                    resolvedValues.push_back(*value);
                } else {
                    view.unresolved[d.spec->column].push_back(piece);
                    bool overridden = plan.overrides.count(d.spec->column) &&
                                      plan.overrides.at(d.spec->column).count(piece);
                    if (!overridden && d.pendingSet.insert(piece).second) d.pending.push_back(piece);
                }
            }
            std::string joined;
            for (const auto& v : resolvedValues) joined += (joined.empty() ? "" : ", ") + v;
            if (!joined.empty() && joined != cell && view.unresolved[d.spec->column].empty())
                normalized[d.spec->column] = json::object{{"from", cell}, {"to", joined}};
        }
        LineCheck check;
        if (!missingNames.empty()) {
            check.messages.push_back("Colonne obligatoire absente : " + missingText + ".");
            for (const auto& [col, v] : view.cells) check.fields[col] = v;
        } else {
            check = kind.check(scope, view);
        }
        if (check.messages.empty() && !check.duplicateKey.empty()) {
            auto [it, fresh] = seen.emplace(check.duplicateKey, line.number);
            if (!fresh) {
                check.messages.push_back("Doublon de la ligne " + std::to_string(it->second) + ".");
                ++duplicates;
            }
        }
        for (const auto& [k, v] : check.normalized) normalized[k] = v;
        bool ok = check.messages.empty();
        if (ok) {
            ++valid;
            for (const auto& c : check.counters) ++counters[c];
            ev.valid.push_back(view);
        }
        json::array messages, warnings;
        for (const auto& m : check.messages) messages.push_back(json::value(m));
        for (const auto& w : check.warnings) warnings.push_back(json::value(w));
        json::object row = check.fields;
        row["line"] = line.number;
        row["status"] = ok ? "valid" : "error";
        row["messages"] = messages;
        row["warnings"] = warnings;
        row["normalized"] = normalized;
        ev.rows.push_back(std::move(row));
    }

    for (auto& d : dims) {
        json::array pending, candidates;
        for (const auto& p : d.pending) pending.push_back(json::value(p));
        for (const auto& c : d.candidates) candidates.push_back(json::value(c.label));
        auto ov = plan.overrides.count(d.spec->column) ? plan.overrides.at(d.spec->column)
                                                        : std::map<std::string, std::string>{};
        auto sg = plan.suggested.count(d.spec->column) ? plan.suggested.at(d.spec->column)
                                                        : std::map<std::string, std::string>{};
        ev.dimensions.push_back(json::object{{"column", d.spec->column},
                                             {"label", d.spec->label},
                                             {"hint", d.spec->hint},
                                             {"kind", d.spec->kind},
                                             {"pending", pending},
                                             {"overrides", mapJson(ov)},
                                             {"suggested", mapJson(sg)},
                                             {"candidates", candidates}});
    }
    ev.errors = static_cast<std::int64_t>(plan.lines.size()) - valid;
    ev.summary = json::object{{"total", static_cast<std::int64_t>(plan.lines.size())},
                              {"valid", valid},
                              {"errors", ev.errors},
                              {"duplicatesInFile", duplicates}};
    for (const auto& [k, v] : counters) ev.summary[k] = v;
    return ev;
}

// Guesses for the values no candidate surely names: the most similar candidate, when close enough.
void suggestValues(const Kind& kind, const Scope& scope, Plan& plan) {
    std::map<std::string, std::size_t> columnIndex;
    for (std::size_t i = 0; i < plan.headers.size(); ++i)
        if (auto m = plan.mapping.find(plan.headers[i]); m != plan.mapping.end() && !columnIndex.count(m->second))
            columnIndex[m->second] = i;
    for (const auto& spec : kind.dimensions()) {
        if (spec.kind == "date" || !columnIndex.count(spec.column)) continue;
        auto candidates = kind.candidates(scope, spec.column);
        std::map<std::string, std::string> keys;
        for (const auto& c : candidates) {
            keys.emplace(matchKey(c.label), c.label);
            for (const auto& k : c.keys) keys.emplace(matchKey(k), c.label);
        }
        auto idx = columnIndex[spec.column];
        std::set<std::string> done;
        for (const auto& line : plan.lines) {
            if (idx >= line.cells.size() || line.cells[idx].empty()) continue;
            auto pieces = spec.list ? splitList(line.cells[idx]) : std::vector<std::string>{line.cells[idx]};
            for (const auto& piece : pieces) {
                if (!done.insert(piece).second) continue;
                auto key = matchKey(piece);
                if (key.empty() || keys.count(key)) continue;
                double best = 0;
                std::string label;
                for (const auto& [k, l] : keys) {
                    auto s = similarity(key, k);
                    if (s > best) best = s, label = l;
                }
                if (best >= kGuessThreshold) {
                    plan.suggested[spec.column][piece] = label;
                    plan.overrides[spec.column][piece] = label;
                }
            }
        }
    }
}

json::object planAnswer(std::int64_t planId, const Evaluation& ev) {
    json::array rows;
    // Every line while the preview is short; else the lines in error first.
    if (ev.rows.size() <= kPreviewRows) {
        for (const auto& r : ev.rows) rows.push_back(r);
    } else {
        for (const auto& r : ev.rows)
            if (rows.size() < kPreviewRows && r.at("status") == "error") rows.push_back(r);
        for (const auto& r : ev.rows)
            if (rows.size() < kPreviewRows && r.at("status") == "valid") rows.push_back(r);
    }
    return json::object{{"planId", json::id(planId)}, {"summary", ev.summary}, {"columns", ev.columns},
                        {"dimensions", ev.dimensions}, {"rows", rows}};
}

std::int64_t currentYear(store::Connection& db) {
    auto y = db.one(kCurrentYear);
    if (!y) throw unprocessable("Aucune année scolaire en cours.");
    return y->integer(0);
}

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
    if (raw.empty() || raw.size() > 18 || raw.find_first_not_of("0123456789") != std::string::npos)
        throw notFound("Plan d'import introuvable.");
    p.id = std::stoll(raw);
    auto row = lock ? ctx.db.lockForUpdate(kPlan, {p.id}) : ctx.db.one(kPlan, {p.id});
    if (!row || row->integer(0) != ctx.schoolId() || row->text(1) != kind.path() || row->integer(2) != ctx.userId())
        throw notFound("Plan d'import introuvable.");
    p.result = row->optText(4);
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
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i].origin == "unmapped") continue;
        plan.mapping.emplace(table.headers[i], matches[i].column);
        plan.origins.emplace(table.headers[i], matches[i].origin);
    }
    suggestValues(kind, scope, plan);
    ctx.db.exec(kPurgeOldPlans, {ctx.now - kPlanLifetime});
    auto id = ctx.db.query(kInsertPlan, {scope.schoolId, kind.path(), scope.userId, file->filename.substr(0, 200),
                                         savePlan(plan), ctx.now})
                  .first()
                  .integer(0);
    return http::ok(planAnswer(id, evaluate(kind, scope, plan)));
}

http::Response updatePlan(http::Context& ctx, const Kind& kind) {
    auto scope = scopeOf(ctx);
    const auto& b = ctx.body();
    auto stored = planOfPath(ctx, kind, true);
    if (stored.result) throw conflict("Cet import a déjà été exécuté. Rechargez le fichier pour un nouvel import.");
    auto& plan = stored.plan;
    std::set<std::string> expected;
    for (const auto& c : kind.columns()) expected.insert(c.name);
    auto mapping = b.if_contains("columnMapping");
    auto values = b.if_contains("valueOverrides");
    if (!mapping && !values) throw unprocessable("Indiquez « columnMapping » ou « valueOverrides ».");
    if (mapping) {
        if (!mapping->is_object()) throw badRequest("« columnMapping » doit être un objet.", "columnMapping");
        std::map<std::string, std::string> next, origins;
        std::set<std::string> used;
        for (const auto& [rawKey, colValue] : mapping->as_object()) {
            std::string raw(rawKey);
            if (colValue.is_null()) continue;
            if (!colValue.is_string()) throw badRequest("Une colonne doit être un texte.", "columnMapping");
            std::string column(colValue.as_string());
            if (column.empty()) continue;
            if (std::find(plan.headers.begin(), plan.headers.end(), raw) == plan.headers.end())
                throw unprocessable("Le fichier n'a pas de colonne « " + raw + " ».", "columnMapping");
            if (!expected.count(column)) throw unprocessable("Colonne inconnue : « " + column + " ».", "columnMapping");
            if (!used.insert(column).second)
                throw unprocessable("La colonne « " + column + " » est choisie pour deux colonnes du fichier.",
                                    "columnMapping");
            next[raw] = column;
            auto before = plan.mapping.find(raw);
            origins[raw] = before != plan.mapping.end() && before->second == column && plan.origins.count(raw)
                               ? plan.origins[raw]
                               : "user";
        }
        plan.mapping = std::move(next);
        plan.origins = std::move(origins);
        suggestValues(kind, scope, plan);
    }
    if (values) {
        if (!values->is_object()) throw badRequest("« valueOverrides » doit être un objet.", "valueOverrides");
        std::set<std::string> dimensionColumns;
        for (const auto& d : kind.dimensions()) dimensionColumns.insert(d.column);
        for (const auto& [colKey, map] : values->as_object()) {
            std::string column(colKey);
            if (!dimensionColumns.count(column))
                throw unprocessable("Colonne inconnue : « " + column + " ».", "valueOverrides");
            if (!map.is_object()) throw badRequest("Les correspondances doivent être un objet.", "valueOverrides");
            std::map<std::string, std::string> next;
            for (const auto& [raw, v] : map.as_object()) {
                if (!v.is_string() && !v.is_null()) throw badRequest("Une valeur doit être un texte.", "valueOverrides");
                if (v.is_null()) continue;
                auto text = json::trim(v.as_string());
                if (!text.empty()) next[std::string(raw)] = text;
            }
            plan.overrides[column] = std::move(next);
        }
    }
    ctx.db.exec(kUpdatePlan, {stored.id, savePlan(plan)});
    return http::ok(planAnswer(stored.id, evaluate(kind, scope, plan)));
}

http::Response runPlan(http::Context& ctx, const Kind& kind) {
    const auto& b = ctx.body();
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
    if (stored.result) return http::ok(json::parseObject(*stored.result));
    auto scope = scopeOf(ctx);
    auto ev = evaluate(kind, scope, stored.plan);
    std::map<std::string, std::int64_t> counts;
    for (const auto& c : kind.resultCounters()) counts[c] = 0;
    json::array errors;
    kind.startRun(scope);
    for (const auto& line : ev.valid) {
        ctx.db.savepoint("import_line");
        auto number = scope.matricules ? scope.matricules->last() : 0;
        // A line refused while writing is rolled back alone, with the numbers it took.
        auto refuse = [&](const std::string& message) {
            ctx.db.rollbackTo("import_line");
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
    result["skippedErrors"] = ev.errors;
    result["errors"] = errors;
    ctx.db.exec(kStoreResult, {stored.id, json::serialize(result), ctx.now});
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
    for (char c : w.text()) {
        if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
        text += c;
    }
    return http::document(text, "text/csv; charset=utf-8", kind.templateName());
}

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

}  // namespace

const std::string& LineView::cell(const std::string& column) const {
    static const std::string empty;
    auto it = cells.find(column);
    return it == cells.end() ? empty : it->second;
}

std::optional<std::string> LineView::one(const std::string& column) const {
    auto it = resolved.find(column);
    if (it == resolved.end() || it->second.size() != 1) return std::nullopt;
    return it->second.front();
}

std::string matchKey(const std::string& text) {
    auto f = fold(text);
    std::string out, token;
    auto flush = [&] {
        if (token.empty()) return;
        auto digits = token.find_first_not_of("0123456789");
        if (digits != 0 && digits != std::string::npos) {
            auto num = token.substr(0, digits), suffix = token.substr(digits);
            if (suffix == "e" || suffix == "eme" || suffix == "ieme" || suffix == "em" || suffix == "me") token = num + "e";
            else if (num == "1" && (suffix == "ere" || suffix == "re" || suffix == "er")) token = "1ere";
            else if (num == "2" && (suffix == "nde" || suffix == "de" || suffix == "nd")) token = "2nde";
        } else if (digits == std::string::npos && token.size() == 1 && token != "1" && token != "2") {
            // "6 A": a bare level number, except 1 and 2 that stand for sections as often as levels
            token += "e";
        }
        if (token == "terminale" || token == "term" || token == "tle") token = "tle";
        if (token == "premiere") token = "1ere";
        if (token == "seconde") token = "2nde";
        out += token;
        token.clear();
    };
    for (char c : f) {
        if (c == '_') flush();
        else token += c;
    }
    flush();
    return out;
}

double similarity(const std::string& a, const std::string& b) {
    if (a.empty() && b.empty()) return 1;
    auto longer = std::max(a.size(), b.size());
    return 1.0 - static_cast<double>(editDistance(a, b)) / static_cast<double>(longer);
}

std::vector<HeaderMatch> mapHeaders(const std::vector<std::string>& headers, const std::vector<ColumnSpec>& columns) {
    std::vector<HeaderMatch> out(headers.size(), HeaderMatch{"", "unmapped"});
    std::set<std::string> taken;
    // Sure matches first (the exact name, then a known other name), then guesses for what is left.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < headers.size(); ++i) {
            if (out[i].origin != "unmapped") continue;
            auto h = fold(headers[i]);
            for (const auto& c : columns) {
                if (taken.count(c.name)) continue;
                bool hit = pass == 0 ? h == c.name
                                     : std::find(c.aliases.begin(), c.aliases.end(), h) != c.aliases.end();
                if (hit) {
                    out[i] = {c.name, pass == 0 ? "exact" : "alias"};
                    taken.insert(c.name);
                    break;
                }
            }
        }
    }
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (out[i].origin != "unmapped") continue;
        auto h = fold(headers[i]);
        if (h.empty()) continue;
        double best = 0;
        std::string column;
        for (const auto& c : columns) {
            if (taken.count(c.name)) continue;
            double s = similarity(h, c.name);
            for (const auto& a : c.aliases) s = std::max(s, similarity(h, a));
            if (s > best) best = s, column = c.name;
        }
        if (best >= kGuessThreshold) {
            out[i] = {column, "ai"};
            taken.insert(column);
        }
    }
    return out;
}

void registerKindRoutes(http::Router& r, std::shared_ptr<const Kind> kind, std::uint32_t roles) {
    const auto base = "/api/schools/{schoolId}/" + kind->path();
    const auto rule = http::schoolRoles("schoolId", roles);
    // The upload is a spreadsheet of at most 4 MiB, in a multipart body.
    http::RouteOptions upload{.bodyLimit = 5 * 1024 * 1024};
    r.post(base + "/validate", rule, [kind](http::Context& ctx) { return validateFile(ctx, *kind); }, upload);
    r.patch(base + "/plan/{planId}", rule, [kind](http::Context& ctx) { return updatePlan(ctx, *kind); });
    r.post(base + "/run", rule, [kind](http::Context& ctx) { return runPlan(ctx, *kind); });
    r.get(base + "/template", rule, [kind](http::Context&) { return downloadTemplate(*kind); });
}

}  // namespace norbela::imports
