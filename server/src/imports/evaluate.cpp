// The checked preview of a plan: the columns mapped and missing, the file's values matched with the
// candidates, each line checked by its kind, duplicates in the file, and the figures of the summary.
#include <set>

#include "imports/plan.hpp"

namespace norbela::imports {
namespace {

// Caps the rows sent back by `planAnswer`. A larger file shows its lines in error first, then
// valid lines, up to 1000 in all.
constexpr std::size_t kPreviewRows = 1000;

// Looks up a column's mapping without inserting into the const map. An absent column gets one
// shared static empty mapping, so the reference it returns stays valid after the call.
const Mapping& mappingOf(const ColumnMappings& m, const std::string& column) {
    static const Mapping none;
    auto it = m.find(column);
    return it == m.end() ? none : it->second;
}

// Built once per evaluation for each dimension. `byKey` sends the key of each label and of each
// other spelling to the label. `labels` lets an override count only if it names a current
// candidate. `pending` with `pendingSet` is the ordered list of unmatched raw values, each listed
// once. `cache` keeps what each raw piece resolved to, across all lines.
struct DimensionState {
    const DimensionSpec* spec = nullptr;
    std::vector<Candidate> candidates;
    std::map<std::string, std::string> byKey;  // matchKey -> candidate label
    std::set<std::string> labels;
    std::vector<std::string> pending;          // raw values without a match, in order of appearance
    std::set<std::string> pendingSet;
    std::map<std::string, std::optional<std::string>> cache;  // raw -> resolved value
};

std::vector<DimensionState> dimensionStates(const Kind& kind, const Scope& scope) {
    std::vector<DimensionState> dims;
    for (const auto& spec : kind.dimensions()) {
        DimensionState d;
        d.spec = &spec;
        // A date dimension has no candidates: its values are read as dates in `resolve`.
        if (spec.kind != "date") {
            d.candidates = kind.candidates(scope, spec.column);
            for (const auto& c : d.candidates) {
                d.labels.insert(c.label);
                // `emplace` keeps the first label when two candidates fold to the same key, so
                // later ones never win that key.
                d.byKey.emplace(matchKey(c.label), c.label);
                for (const auto& k : c.keys) d.byKey.emplace(matchKey(k), c.label);
            }
        }
        // `spec` points into the vector `dimensions()` returns by reference, so the kind must
        // outlive these states.
        dims.push_back(std::move(d));
    }
    return dims;
}

// The value a raw text surely means, else the user's (or the guessed) choice; nothing when unmatched.
std::optional<std::string> resolve(const DimensionState& d, const Plan& plan, const std::string& raw) {
    // For a date, a readable raw date wins over any override. The override is itself read as a
    // date, so an unreadable override resolves to nothing.
    const auto& overrides = mappingOf(plan.overrides, d.spec->column);
    auto o = overrides.find(raw);
    if (d.spec->kind == "date") {
        if (auto iso = readDate(raw)) return iso;
        if (o != overrides.end()) return readDate(o->second);
        return std::nullopt;
    }
    // A sure key match comes before the user's choice. The empty-key test keeps a value whose key
    // folds to nothing from matching a candidate whose key is also empty.
    if (auto k = d.byKey.find(matchKey(raw)); k != d.byKey.end() && !matchKey(raw).empty()) return k->second;
    // An override naming a label that is no longer a candidate is ignored, so the value falls back
    // to unresolved.
    if (o != overrides.end() && d.labels.count(o->second)) return o->second;
    return std::nullopt;
}

// Resolves the dimension cells of a line into `view`; answers the cells written another way.
json::object resolveDimensions(std::vector<DimensionState>& dims, const Plan& plan, LineView& view) {
    json::object normalized;
    for (auto& d : dims) {
        const auto& column = d.spec->column;
        const auto& cell = view.cell(column);
        // An empty cell resolves nothing and adds nothing pending; the kind's check decides
        // whether its absence is an error.
        if (cell.empty()) continue;
        auto pieces = d.spec->list ? splitList(cell) : std::vector<std::string>{cell};
        std::string joined;
        for (const auto& piece : pieces) {
            auto c = d.cache.find(piece);
            // The cache is shared by all lines of this evaluation, so each distinct raw piece is
            // resolved once.
            if (c == d.cache.end()) c = d.cache.emplace(piece, resolve(d, plan, piece)).first;
            if (const auto& value = c->second) {
                view.resolved[column].push_back(*value);
                joined += (joined.empty() ? "" : ", ") + *value;
            } else {
                view.unresolved[column].push_back(piece);
                // A value the user already answered stays out of `pending` even when that answer
                // did not resolve, so it is not asked again.
                bool overridden = mappingOf(plan.overrides, column).count(piece) > 0;
                if (!overridden && d.pendingSet.insert(piece).second) d.pending.push_back(piece);
            }
        }
        // Reported only when every piece resolved and the result reads differently. Example: a
        // list cell "6eme a; 5e B" resolving to "6e A" and "5e B" gives from "6eme a; 5e B" to "6e
        // A, 5e B".
        if (!joined.empty() && joined != cell && view.unresolved[column].empty())
            normalized[column] = json::object{{"from", cell}, {"to", joined}};
    }
    return normalized;
}

// Must run after every line has gone through `resolveDimensions`, because `pending` is filled
// there.
json::array dimensionAnswers(const std::vector<DimensionState>& dims, const Plan& plan) {
    json::array out;
    for (const auto& d : dims) {
        json::array pending, candidates;
        for (const auto& p : d.pending) pending.push_back(json::value(p));
        for (const auto& c : d.candidates) candidates.push_back(json::value(c.label));
        out.push_back(json::object{{"column", d.spec->column},
                                   {"label", d.spec->label},
                                   {"hint", d.spec->hint},
                                   {"kind", d.spec->kind},
                                   {"pending", pending},
                                   {"overrides", mapJson(mappingOf(plan.overrides, d.spec->column))},
                                   {"suggested", mapJson(mappingOf(plan.suggested, d.spec->column))},
                                   {"candidates", candidates}});
    }
    return out;
}

// The headers with the column each maps to, the expected columns and the required ones missing.
json::object columnsAnswer(const Kind& kind, const Plan& plan, const std::map<std::string, std::size_t>& index,
                           std::vector<std::string>& missingNames) {
    // A header counts as mapped only if the column index points back to its own position. When two
    // headers map to the same column, the one not chosen by `columnIndex` is reported as unmapped.
    json::array headers, expected, missing;
    for (std::size_t i = 0; i < plan.headers.size(); ++i) {
        const auto& raw = plan.headers[i];
        auto m = plan.mapping.find(raw);
        bool mapped = m != plan.mapping.end() && index.at(m->second) == i;
        auto origin = plan.origins.find(raw);
        headers.push_back(json::object{
            {"raw", raw},
            {"column", mapped ? json::value(m->second) : json::value(nullptr)},
            {"origin", mapped ? json::value(origin != plan.origins.end() ? origin->second : "user")
                              : json::value("unmapped")}});
    }
    for (const auto& c : kind.columns()) {
        expected.push_back(json::value(c.name));
        // Required columns absent from the index fill both the answer and `missingNames`.
        // `evaluate` turns `missingNames` into an error on every line.
        if (c.required && !index.count(c.name)) {
            missing.push_back(json::value(c.name));
            missingNames.push_back(c.name);
        }
    }
    return json::object{{"headers", headers}, {"expected", expected}, {"missing", missing}};
}

// The kind's own normalized entries overwrite the dimension ones for the same field. The line's
// status depends on messages only, so a line with warnings alone stays valid.
json::object rowAnswer(int number, const LineCheck& check, json::object normalized) {
    json::array messages, warnings;
    for (const auto& m : check.messages) messages.push_back(json::value(m));
    for (const auto& w : check.warnings) warnings.push_back(json::value(w));
    for (const auto& [k, v] : check.normalized) normalized[k] = v;
    // The fields come first, so the kind's fields with the same names as line, status and the rest
    // are replaced below.
    json::object row = check.fields;
    row["line"] = number;
    row["status"] = check.messages.empty() ? "valid" : "error";
    row["messages"] = messages;
    row["warnings"] = warnings;
    row["normalized"] = normalized;
    return row;
}

}  // namespace

Evaluation evaluate(const Kind& kind, const Scope& scope, const Plan& plan) {
    Evaluation ev;
    auto index = columnIndex(plan);
    std::vector<std::string> missingNames;
    ev.columns = columnsAnswer(kind, plan, index, missingNames);
    std::string missingText;
    for (const auto& n : missingNames) missingText += (missingText.empty() ? "" : ", ") + n;
    auto dims = dimensionStates(kind, scope);

    std::map<std::string, int> seen;  // duplicate key -> first line
    std::int64_t valid = 0, duplicates = 0;
    std::map<std::string, std::int64_t> counters;
    for (const auto& name : kind.summaryCounters()) counters[name] = 0;
    for (const auto& line : plan.lines) {
        LineView view;
        view.number = line.number;
        // A line shorter than the header row gets empty cells for the missing positions.
        for (const auto& [col, idx] : index) view.cells[col] = idx < line.cells.size() ? line.cells[idx] : "";
        auto normalized = resolveDimensions(dims, plan, view);
        LineCheck check;
        // With a required column missing, the kind's check is skipped and every line errors with
        // the same message. Dimensions are still resolved, so pending values are still collected.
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
        if (check.messages.empty()) {
            ++valid;
            // A counter a line names is added here even if `summaryCounters` did not list it. A
            // listed counter starts at 0 even if no line adds to it.
            for (const auto& c : check.counters) ++counters[c];
            // The views kept here are the lines a run will write.
            ev.valid.push_back(view);
        }
        ev.rows.push_back(rowAnswer(line.number, check, std::move(normalized)));
    }

    ev.dimensions = dimensionAnswers(dims, plan);
    // Errors are the total minus the valid lines, so duplicates count as errors too.
    ev.errors = static_cast<std::int64_t>(plan.lines.size()) - valid;
    ev.summary = json::object{{"total", static_cast<std::int64_t>(plan.lines.size())},
                              {"valid", valid},
                              {"errors", ev.errors},
                              {"duplicatesInFile", duplicates}};
    for (const auto& [k, v] : counters) ev.summary[k] = v;
    return ev;
}

json::object planAnswer(std::int64_t planId, const Evaluation& ev) {
    json::array rows;
    // Every line while the preview is short; else the lines in error first.
    if (ev.rows.size() <= kPreviewRows) {
        for (const auto& r : ev.rows) rows.push_back(r);
    } else {
        // Two passes keep file order within each status. Example: 1500 lines with 200 errors send
        // the 200 errors, then the first 800 valid lines.
        for (const auto& r : ev.rows)
            if (rows.size() < kPreviewRows && r.at("status") == "error") rows.push_back(r);
        for (const auto& r : ev.rows)
            if (rows.size() < kPreviewRows && r.at("status") == "valid") rows.push_back(r);
    }
    return json::object{{"planId", json::id(planId)}, {"summary", ev.summary}, {"columns", ev.columns},
                        {"dimensions", ev.dimensions}, {"rows", rows}};
}

}  // namespace norbela::imports
