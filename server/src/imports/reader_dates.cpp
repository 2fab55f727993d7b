// Dates typed in French sheets, and spreadsheet serial days.
#include <cstdio>
#include <string>

#include "imports/reader.hpp"

namespace norbela::imports {

// Accepts only YYYY-MM-DD with digits in place, a year from 1900 and a real day of the month.
// 1900-02-29 fails because 1900 is divisible by 100 but not by 400, while 2000-02-29 passes.
bool validIsoDate(std::string_view iso) {
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (iso[i] < '0' || iso[i] > '9') return false;
    int y = std::stoi(std::string(iso.substr(0, 4))), m = std::stoi(std::string(iso.substr(5, 2))),
        d = std::stoi(std::string(iso.substr(8, 2)));
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Turns a cell into an ISO date or nothing. Spaces are removed first, so "14 / 03 / 2012" reads
// like "14/03/2012".
std::optional<std::string> readDate(std::string_view raw) {
    std::string t;
    for (char c : raw)
        if (c != ' ') t += c;
    if (t.empty()) return std::nullopt;
    char buf[16];
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        // More than seven digits is refused before std::stol, which throws on a value too large
        // for long.
        if (t.size() > 7) return std::nullopt;
        long serial = std::stol(t);
        if (serial < 1 || serial > 2958465) return std::nullopt;
        // Day 60 is the 29 February 1900 that never was; from 61 on, day 1 is 1899-12-31 + 1.
        if (serial == 60) return std::nullopt;
        // Serials below 60 are used as they are and later ones step back one day, so 59 and 61
        // land on consecutive days.
        long days = serial < 60 ? serial : serial - 1;
        // Days since 1899-12-31 -> civil date (Howard Hinnant's algorithm, from 1970-01-01).
        long z = days - 25568 + 719468;
        long era = (z >= 0 ? z : z - 146096) / 146097;
        long doe = z - era * 146097;
        long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        long y = yoe + era * 400, doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
        long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
        if (m <= 2) ++y;
        std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld", y, m, d);
        return validIsoDate(buf) ? std::optional<std::string>(buf) : std::nullopt;
    }
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Only text with dashes at positions 4 and 7 takes this path; "14-03-2012" has its dashes
    // elsewhere and goes on to the day-month-year reading.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') return validIsoDate(t) ? std::optional<std::string>(t) : std::nullopt;
    // The first '/', '-' or '.' fixes the separator, and exactly two of it must appear, so
    // "14/03-2012" is refused.
    char sep = 0;
    for (char c : t)
        if (c == '/' || c == '-' || c == '.') {
            sep = c;
            break;
        }
    if (!sep) return std::nullopt;
    auto a = t.find(sep), b = t.find(sep, a + 1);
    if (b == std::string::npos || t.find(sep, b + 1) != std::string::npos) return std::nullopt;
    auto d = std::string_view(t).substr(0, a), m = std::string_view(t).substr(a + 1, b - a - 1),
         y = std::string_view(t).substr(b + 1);
    // Day first, then month, each one or two digits, then a four-digit year: "4.7.2013" becomes
    // "2013-07-04", and a two-digit year is refused.
    if (!digits(d) || !digits(m) || !digits(y) || d.size() > 2 || m.size() > 2 || y.size() != 4) return std::nullopt;
    std::snprintf(buf, sizeof buf, "%s-%02d-%02d", std::string(y).c_str(), std::stoi(std::string(m)),
                  std::stoi(std::string(d)));
    return validIsoDate(buf) ? std::optional<std::string>(buf) : std::nullopt;
}

}  // namespace norbela::imports
