#pragma once
// The import plan engine shared by the three imports: the file's columns mapped to the expected ones
// (sure or guessed), the file's values matched with the school's records (classes, courses...), the
// user's corrections, the checked lines, and one run per plan with its line-by-line report.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace norbela::enrolment {
class MatriculeNumbers;
}

namespace norbela::imports {

struct ColumnSpec {
    std::string name;
    bool required = false;
    std::vector<std::string> aliases;  // other headers that surely mean this column (folded)
};

struct DimensionSpec {
    std::string column, label, hint;
    std::string kind;  // "date" (typed by the user) or "choice" (among the candidates)
    bool list = false;  // the cell lists several values separated by , ; | /
};

// A known value a file's value can be matched to (a class, a course...).
struct Candidate {
    std::string label;
    std::int64_t id = 0;
    std::vector<std::string> keys;  // other spellings that surely name it (compared with `matchKey`)
};

// Where a plan is checked and run.
struct Scope {
    store::Connection& db;
    std::int64_t schoolId = 0, yearId = 0, userId = 0, now = 0;
    std::string today;  // the school's local date (YYYY-MM-DD)
    http::Context* ctx = nullptr;  // the request, for the shared writers that need it
    // During a run, what the kind reads once for all its lines (`Kind::startRun`): students' numbers.
    std::shared_ptr<enrolment::MatriculeNumbers> matricules;
};

// One line of the file as the kind sees it: the mapped cells by expected column, and for each
// dimension column the values it resolves to (candidate labels, or an ISO date).
struct LineView {
    int number = 0;
    std::map<std::string, std::string> cells;
    std::map<std::string, std::vector<std::string>> resolved;
    std::map<std::string, std::vector<std::string>> unresolved;  // raw values still unmatched
    const std::string& cell(const std::string& column) const;
    // The single resolved value of a one-value dimension, when it has one.
    std::optional<std::string> one(const std::string& column) const;
};

struct LineCheck {
    std::vector<std::string> messages, warnings;
    json::object fields;      // preview fields of the kind
    json::object normalized;  // field -> {from, to}
    std::string duplicateKey; // same key as an earlier line: this one is a duplicate
    std::vector<std::string> counters;  // summary counters this line adds to when valid (withParent...)
};

class Kind {
public:
    virtual ~Kind() = default;
    virtual std::string path() const = 0;          // "student-import"
    virtual std::string templateName() const = 0;  // "modele-import-eleves.csv"
    virtual std::vector<std::string> templateExample() const = 0;
    virtual const std::vector<ColumnSpec>& columns() const = 0;
    virtual const std::vector<DimensionSpec>& dimensions() const = 0;
    virtual std::vector<std::string> summaryCounters() const = 0;  // kind-specific figures, all start at 0
    virtual std::vector<Candidate> candidates(const Scope& s, const std::string& column) const = 0;
    virtual LineCheck check(const Scope& s, const LineView& line) const = 0;
    virtual std::vector<std::string> resultCounters() const = 0;  // created, enrolled... (skippedErrors is added)
    // Before a run's first line and after its last: what the writes share (kept in the scope).
    virtual void startRun(Scope&) const {}
    virtual void finishRun(Scope&) const {}
    // Writes one valid line; adds to the result's counters; an ApiError refuses the line alone.
    virtual void write(const Scope& s, const LineView& line, std::map<std::string, std::int64_t>& counts) const = 0;
};

// The kinds, each defined in its own file.
std::unique_ptr<Kind> studentKind();
std::unique_ptr<Kind> feeKind();
std::unique_ptr<Kind> teacherKind();

// A spelling-tolerant key of a value: folded, class levels written one way ("6ème A", "6eme a",
// "6 A" -> "6ea"; "Terminale D" -> "tled"), separators dropped.
std::string matchKey(const std::string& text);
// Similarity of two texts from 0 to 1 (1 - edit distance / longer length).
double similarity(const std::string& a, const std::string& b);
// The expected column a header surely or probably names: origin "exact", "alias", "ai" or "unmapped".
struct HeaderMatch {
    std::string column, origin;
};
std::vector<HeaderMatch> mapHeaders(const std::vector<std::string>& headers, const std::vector<ColumnSpec>& columns);

// The routes of one kind under /api/schools/{schoolId}/<path>, open to `roles`.
void registerKindRoutes(http::Router& r, std::shared_ptr<const Kind> kind, std::uint32_t roles);

}  // namespace norbela::imports
