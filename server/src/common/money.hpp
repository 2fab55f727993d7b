#pragma once
// Amounts are whole CFA francs (integers). French grouping with a narrow no-break space (U+202F).
#include <cstdint>
#include <string>

namespace norbela::money {
std::string group(std::int64_t amount);                                   // "1 250 000"
inline std::string fcfa(std::int64_t a) { return group(a) + " FCFA"; }    // "1 250 000 FCFA"
inline std::string francs(std::int64_t a) { return group(a) + " F"; }     // accounting screens

// French words of a whole number, any int64 ("cent quatre-vingt mille", "deux millions"): vingt and
// cent take an s when multiplied and last, also before million and milliard (nouns), never before
// mille; "et un" from 21 to 71 only; mille never takes an s.
std::string inWords(std::int64_t amount);
// The amount of a receipt in words: "un franc CFA", "vingt-cinq mille francs CFA", "deux millions de
// francs CFA".
std::string fcfaInWords(std::int64_t amount);
}  // namespace norbela::money
