// Matching the file with what the school knows: headers to the expected columns, values to the
// candidates (a spelling-tolerant key, else the most similar one when close enough).
#include <algorithm>
#include <set>

#include "imports/plan.hpp"

namespace norbela::imports {
namespace {

// Shared by value guesses and header guesses. At 0.6 the edit distance may be at most 40% of the
// longer text's length.
constexpr double kGuessThreshold = 0.6;

// Edit distance kept in two rows, so memory grows only with `b`. After the final swap, `prev`
// holds the last row.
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

// Splits on , ; | and /, trims each piece, and drops empty and repeated pieces while keeping the
// order first seen. "6e A; 5e B;6e A" gives "6e A", "5e B".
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

void suggestValues(const Kind& kind, const Scope& scope, Plan& plan) {
    auto index = columnIndex(plan);
    for (const auto& spec : kind.dimensions()) {
        // Only choice dimensions whose column is mapped get guesses.
        if (spec.kind == "date" || !index.count(spec.column)) continue;
        auto candidates = kind.candidates(scope, spec.column);
        std::map<std::string, std::string> keys;
        for (const auto& c : candidates) {
            keys.emplace(matchKey(c.label), c.label);
            for (const auto& k : c.keys) keys.emplace(matchKey(k), c.label);
        }
        auto idx = index[spec.column];
        std::set<std::string> done;
        for (const auto& line : plan.lines) {
            if (idx >= line.cells.size() || line.cells[idx].empty()) continue;
            auto pieces = spec.list ? splitList(line.cells[idx]) : std::vector<std::string>{line.cells[idx]};
            for (const auto& piece : pieces) {
                // Each distinct raw piece is weighed once. Pieces with an empty key or a sure key
                // match need no guess.
                if (!done.insert(piece).second) continue;
                auto key = matchKey(piece);
                if (key.empty() || keys.count(key)) continue;
                double best = 0;
                std::string label;
                // A strict `>` keeps the first best key in key order when several are equally
                // close.
                for (const auto& [k, l] : keys) {
                    auto s = similarity(key, k);
                    if (s > best) best = s, label = l;
                }
                if (best >= kGuessThreshold) {
                    // The guess goes into both maps: it applies at once as a choice and is still
                    // shown as a suggestion. Any existing override for that piece is replaced.
                    plan.suggested[spec.column][piece] = label;
                    plan.overrides[spec.column][piece] = label;
                }
            }
        }
    }
}

// Splits the folded text on `_`, normalizes each token and joins the tokens with no separator.
// Tokens "6eme" and "a" give "6e" + "a" = "6ea".
std::string matchKey(const std::string& text) {
    auto f = fold(text);
    std::string out, token;
    auto flush = [&] {
        if (token.empty()) return;
        auto digits = token.find_first_not_of("0123456789");
        // A token of digits followed by letters has its ordinal suffix unified: "6eme" and "6me"
        // give "6e", "1er" gives "1ere", "2nd" gives "2nde".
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

// Both empty gives 1; one empty gives 0. Example: "6ea" against "6eb" has distance 1 over length
// 3, about 0.67, which is above the guess threshold.
double similarity(const std::string& a, const std::string& b) {
    if (a.empty() && b.empty()) return 1;
    auto longer = std::max(a.size(), b.size());
    return 1.0 - static_cast<double>(editDistance(a, b)) / static_cast<double>(longer);
}

// Each expected column is taken at most once, and earlier headers win a contested column. Headers
// left over keep an empty column and the origin "unmapped".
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
        // Scores each free column by its name and aliases, keeping the best score. A header that
        // folds to empty is never guessed.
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

}  // namespace norbela::imports
