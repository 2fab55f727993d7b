#pragma once
// Amounts are whole CFA francs (integers). French grouping with a narrow no-break space (U+202F).
#include <cstdint>
#include <string>

namespace norbela::money {
std::string group(std::int64_t amount);                                   // "1 250 000"
inline std::string fcfa(std::int64_t a) { return group(a) + " FCFA"; }    // "1 250 000 FCFA"
inline std::string francs(std::int64_t a) { return group(a) + " F"; }     // accounting screens
}  // namespace norbela::money
