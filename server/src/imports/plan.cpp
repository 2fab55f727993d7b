// The stored plan: the file's headers and lines with the mapping and the corrections, as JSON.
#include "imports/plan.hpp"

namespace norbela::imports {
namespace {

// Reads an object of strings back into a Mapping; a null or non-object value gives an empty map
// and non-string members are skipped, so a plan saved without that key still loads.
Mapping jsonMap(const json::value* v) {
    Mapping m;
    if (!v || !v->is_object()) return m;
    for (const auto& [k, x] : v->as_object())
        if (x.is_string()) m[std::string(k)] = std::string(x.as_string());
    return m;
}
// Each column's value map becomes a nested object, the inverse of jsonNested below.
json::object nestedJson(const ColumnMappings& m) {
    json::object o;
    for (const auto& [k, v] : m) o[k] = mapJson(v);
    return o;
}
ColumnMappings jsonNested(const json::value* v) {
    ColumnMappings m;
    if (!v || !v->is_object()) return m;
    for (const auto& [k, x] : v->as_object()) m[std::string(k)] = jsonMap(&x);
    return m;
}

}  // namespace

// Entries are inserted in the std::map's sorted key order.
json::object mapJson(const Mapping& m) {
    json::object o;
    for (const auto& [k, v] : m) o[k] = v;
    return o;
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

// "headers" and "lines" must be present in the shapes savePlan writes. The four maps may be
// absent, and then they load empty.
Plan loadPlan(const std::string& text) {
    auto o = json::parseObject(text);
    Plan p;
    for (const auto& h : o.at("headers").as_array()) p.headers.emplace_back(h.as_string());
    for (const auto& lv : o.at("lines").as_array()) {
        const auto& a = lv.as_array();
        Line l;
        // Element 0 is the line number and the rest are cells, undoing savePlan's layout.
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

std::map<std::string, std::size_t> columnIndex(const Plan& plan) {
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < plan.headers.size(); ++i)
        if (auto m = plan.mapping.find(plan.headers[i]); m != plan.mapping.end()) index.emplace(m->second, i);
    return index;
}

}  // namespace norbela::imports
