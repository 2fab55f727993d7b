// Texts of the files read: UTF-8 checking, Windows-1252 decoding, the cleaning of a cell, the folding
// of a text for matching, and yes/no cells.
#include <algorithm>
#include <cstdint>

#include "imports/reader_detail.hpp"

namespace norbela::imports {
namespace {

// Windows-1252 0x80..0x9F (0 where the code page has no character).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

namespace detail {

// Writes cp as one to four UTF-8 bytes chosen by range: below 0x80 one byte, below 0x800 two,
// below 0x10000 three, otherwise four. For example, 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte alone sets how many continuation bytes follow and nothing is checked, so
    // callers pass text that is already UTF-8. A sequence cut short stops at the end of the
    // string.
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    std::uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < n && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

std::string cleanCell(std::string_view raw, std::size_t maxBytes) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        auto start = i;
        auto cp = nextCodePoint(raw, i);
        // A run of spaces, tabs and line breaks collapses into one space, so "a\t\n b" becomes "a
        // b".
        if (cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n') {
            if (out.empty() || out.back() != ' ') out += ' ';
            continue;
        }
        // Besides C0 controls and DEL, this drops code points 0x80..0x9F and U+FEFF, so a
        // byte-order mark left inside a cell vanishes.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0xFEFF) continue;
        out.append(raw.substr(start, i - start));
    }
    auto b = out.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    auto e = out.find_last_not_of(' ');
    out = out.substr(b, e - b + 1);
    if (out.size() > maxBytes) {
        auto cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        while (cut > 0 && out[cut - 1] == ' ') --cut;  // a cut just after a space stays trimmed
        out.resize(cut);
    }
    return out;
}

bool blank(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
}

}  // namespace detail

using detail::appendUtf8;
using detail::nextCodePoint;

// Strict check: C0, C1 and F5..FF lead bytes are refused, and every continuation byte must match
// 10xxxxxx. The decoded value must reach the minimum for its length, stay at most 0x10FFFF and
// avoid surrogates, so overlong forms fail.
bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int n;
        std::uint32_t min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c < 0xE0) {
            n = 1, min = 0x80;
        } else if (c >= 0xE0 && c < 0xF0) {
            n = 2, min = 0x800;
        } else if (c >= 0xF0 && c < 0xF5) {
            n = 3, min = 0x10000;
        } else {
            return false;
        }
        // 0x3F >> n keeps 5, 4 or 3 payload bits of the lead byte for the two-, three- or
        // four-byte forms.
        std::uint32_t cp = c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            // A sequence cut short by the end of the string makes the whole text invalid.
            if (i + k >= s.size()) return false;
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Text that is valid UTF-8 after an optional byte-order mark is kept as is. Anything else is read
// byte by byte as Windows-1252, so a single invalid byte switches the whole file.
std::string toUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (isUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0xA0) appendUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD);
        else appendUtf8(out, c);
    }
    return out;
}

// Makes a key for matching. ASCII letters are lowered, and Latin-1 accented letters and Œ/Æ become
// plain letters. Separators become one '_' that never leads or trails, so "Né(e) le" gives
// "ne(e)_le" and " -Nom- " gives "nom". Other characters pass unchanged.
std::string fold(std::string_view text) {
    std::string out;
    bool gap = false;
    for (std::size_t i = 0; i < text.size();) {
        auto cp = nextCodePoint(text, i);
        std::string piece;
        if (cp < 0x80) {
            char c = static_cast<char>(cp);
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c == ' ' || c == '-' || c == '_' || c == '.' || c == '\'' || c == '\t') {
                gap = true;
                continue;
            }
            piece = c;
        } else if ((cp >= 0xC0 && cp <= 0xC5) || (cp >= 0xE0 && cp <= 0xE5)) piece = "a";
        else if (cp == 0xC6 || cp == 0xE6) piece = "ae";
        else if (cp == 0xC7 || cp == 0xE7) piece = "c";
        else if ((cp >= 0xC8 && cp <= 0xCB) || (cp >= 0xE8 && cp <= 0xEB)) piece = "e";
        else if ((cp >= 0xCC && cp <= 0xCF) || (cp >= 0xEC && cp <= 0xEF)) piece = "i";
        else if (cp == 0xD1 || cp == 0xF1) piece = "n";
        else if ((cp >= 0xD2 && cp <= 0xD6) || (cp >= 0xF2 && cp <= 0xF6) || cp == 0xD8 || cp == 0xF8) piece = "o";
        else if ((cp >= 0xD9 && cp <= 0xDC) || (cp >= 0xF9 && cp <= 0xFC)) piece = "u";
        else if (cp == 0xDD || cp == 0xFD || cp == 0xFF || cp == 0x178) piece = "y";
        else if (cp == 0x152 || cp == 0x153) piece = "oe";
        else if (cp == 0x2019 || cp == 0x2018 || cp == 0xA0 || cp == 0x202F || cp == 0x2013 || cp == 0x2014) {
            gap = true;
            continue;
        } else appendUtf8(piece, cp);
        // A pending gap is written only once a later piece arrives and only after something was
        // written, which keeps separators off both ends and merges runs of them into one.
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += piece;
    }
    return out;
}

bool isYes(std::string_view text) { return yesNo(text).value_or(false); }

// Compares the folded text, so "OUI", " Oui " and "Vrai" all count as yes. A cell in neither list
// gives nothing, and isYes then treats it as no.
std::optional<bool> yesNo(std::string_view text) {
    auto f = fold(text);
    for (const char* y : {"oui", "o", "yes", "y", "1", "true", "vrai", "x"})
        if (f == y) return true;
    for (const char* n : {"non", "n", "no", "0", "false", "faux"})
        if (f == n) return false;
    return std::nullopt;
}

}  // namespace norbela::imports
