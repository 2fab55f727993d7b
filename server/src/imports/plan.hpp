#pragma once
// Inside the import engine: the plan as stored between the upload and the run, its evaluation (the
// preview every answer shows) and the guesses for the values no candidate surely names.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imports/engine.hpp"
#include "imports/reader.hpp"

namespace norbela::imports {

using Mapping = std::map<std::string, std::string>;
using ColumnMappings = std::map<std::string, Mapping>;  // column -> raw value -> value

struct Plan {
    std::vector<std::string> headers;
    std::vector<Line> lines;
    Mapping mapping;  // raw header -> expected column
    Mapping origins;  // raw header -> exact | alias | ai | user
    ColumnMappings overrides, suggested;
};

std::string savePlan(const Plan& p);
json::object mapJson(const Mapping& m);
Plan loadPlan(const std::string& text);
// The expected columns the plan maps, to the index of their header (a column mapped twice: the first).
std::map<std::string, std::size_t> columnIndex(const Plan& plan);
// The values of a cell that lists several, separated by , ; | / (trimmed, each once).
std::vector<std::string> splitList(const std::string& cell);
// Guesses for the values no candidate surely names: the most similar candidate, when close enough,
// written both as the suggestion and as the override.
void suggestValues(const Kind& kind, const Scope& scope, Plan& plan);

struct Evaluation {
    json::object summary, columns;
    json::array dimensions;
    std::vector<json::object> rows;  // every line, in file order
    std::vector<LineView> valid;     // the lines a run writes
    std::int64_t errors = 0;
};

Evaluation evaluate(const Kind& kind, const Scope& scope, const Plan& plan);
// The answer of the upload and of each correction: the plan's id and its preview.
json::object planAnswer(std::int64_t planId, const Evaluation& ev);

}  // namespace norbela::imports
