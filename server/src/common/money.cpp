/*
 * Formats whole franc amounts for display: digit groups separated by a narrow no-break space, and
 * French words for receipts. group and fcfaInWords are self-contained, and inWords splits a number
 * into groups of three digits from the top. Each group goes through below1000 and below100, whose
 * `last` flag decides the plural of cent and quatre-vingt.
 */
#include "common/money.hpp"

namespace norbela::money {
std::string group(std::int64_t amount) {
    bool negative = amount < 0;
    // Negating in unsigned arithmetic also handles INT64_MIN, whose magnitude no int64 can hold.
    std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::string digits = std::to_string(v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit with a multiple of three digits after it. For 1250000
        // that is before the 2 and before the third 0, giving "1 250 000".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u202F";
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

namespace {
const char* const kUnits[] = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
                              "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept",
                              "dix-huit", "dix-neuf"};
const char* const kTens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

// 1..99; `last`: nothing follows but a noun (million...) or the end, so quatre-vingts takes its s.
std::string below100(unsigned v, bool last) {
    if (v < 20) return kUnits[v];
    if (v < 70) {
        auto t = v / 10, u = v % 10;
        if (u == 0) return kTens[t];
        // From 21 to 61 a final 1 takes "et un"; other units join with a hyphen.
        return std::string(kTens[t]) + (u == 1 ? " et un" : "-" + std::string(kUnits[u]));
    }
    // 70 to 79 reuse the teens: 70 is "soixante-dix" and 75 is "soixante-quinze", while 71 alone
    // takes "et".
    if (v < 80) return v == 71 ? "soixante et onze" : "soixante-" + below100(v - 60, last);
    if (v == 80) return last ? "quatre-vingts" : "quatre-vingt";
    // 81 to 99 join with a hyphen and never with "et": 81 is "quatre-vingt-un" and 91 is
    // "quatre-vingt-onze".
    return "quatre-vingt-" + below100(v - 80, last);
}

// 1..999.
std::string below1000(unsigned v, bool last) {
    auto h = v / 100, rest = v % 100;
    std::string out;
    if (h == 1) out = "cent";
    else if (h > 1) out = std::string(kUnits[h]) + " cent" + (rest == 0 && last ? "s" : "");
    if (rest) out += (out.empty() ? "" : " ") + below100(rest, last);
    return out;
}

// Groups of three digits above the thousands, from 10^6 (long scale).
const char* const kScales[] = {"million", "milliard", "billion", "billiard", "trillion"};

std::string words(std::uint64_t n) {
    if (n == 0) return "zéro";
    // Seven groups are enough for the 20 digits of the largest uint64.
    unsigned groups[7] = {};
    int count = 0;
    for (; n > 0; n /= 1000) groups[count++] = static_cast<unsigned>(n % 1000);
    std::string out;
    auto join = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
    for (int g = count - 1; g >= 2; --g)
        if (groups[g]) join(below1000(groups[g], true) + " " + kScales[g - 2] + (groups[g] > 1 ? "s" : ""));
    // A thousands group of 1 is plain "mille", never "un mille". The group is read with last
    // false, so 180000 gives "cent quatre-vingt mille".
    if (groups[1]) join(groups[1] == 1 ? "mille" : below1000(groups[1], false) + " mille");
    if (groups[0]) join(below1000(groups[0], true));
    return out;
}
}  // namespace

std::string inWords(std::int64_t amount) {
    if (amount < 0) return "moins " + words(0 - static_cast<std::uint64_t>(amount));
    return words(static_cast<std::uint64_t>(amount));
}

std::string fcfaInWords(std::int64_t amount) {
    auto size = amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    // Zero and one take the singular: "zéro franc CFA", "un franc CFA".
    if (size <= 1) return inWords(amount) + " franc CFA";
    // "deux millions de francs": a number ending on a noun of the scale takes "de".
    return inWords(amount) + (size % 1000000 == 0 ? " de francs CFA" : " francs CFA");
}
}  // namespace norbela::money
