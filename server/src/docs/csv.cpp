/*
 * Builds CSV text and download names. neutralise prefixes formula-like cells, Writer accumulates
 * rows into one string that starts with a UTF-8 byte order mark, and fileSlug folds text to an
 * ASCII name. Writer::row neutralises each cell before deciding on quoting, so an added apostrophe
 * ends up inside any quotes; text() answers everything written so far.
 */
#include "docs/csv.hpp"

#include <utility>

namespace norbela::csv {

// Example: "-5" becomes "'-5"; an empty cell is returned unchanged.
std::string neutralise(const std::string& cell) {
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' || cell[0] == '\t' ||
                          cell[0] == '\r'))
        return "'" + cell;
    return cell;
}

// out_ starts with the three BOM bytes, so text() is never empty, even with no rows.
Writer::Writer(char separator) : sep_(separator), out_("\xEF\xBB\xBF") {}

void Writer::row(const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out_ += sep_;
        std::string c = neutralise(cells[i]);
        // A cell is quoted when it holds a double quote, CR, LF or the separator.
        bool quote = c.find_first_of(std::string("\"\r\n") + sep_) != std::string::npos;
        if (!quote) {
            out_ += c;
            continue;
        }
        out_ += '"';
        for (char ch : c) {
            // Inner quotes are doubled: a"b is written as "a""b".
            if (ch == '"') out_ += '"';
            out_ += ch;
        }
        out_ += '"';
    }
    // Every row ends with CRLF, the last one included.
    out_ += "\r\n";
}

std::string fileSlug(const std::string& text) {
    static const std::pair<const char*, char> folds[] = {
        {"à", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"á", 'a'}, {"ç", 'c'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'},
        {"î", 'i'}, {"ï", 'i'}, {"í", 'i'}, {"ô", 'o'}, {"ö", 'o'}, {"ó", 'o'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'},
        {"ú", 'u'}, {"ÿ", 'y'}, {"À", 'a'}, {"Â", 'a'}, {"Ç", 'c'}, {"É", 'e'}, {"È", 'e'}, {"Ê", 'e'}, {"Î", 'i'},
        {"Ô", 'o'}, {"Ù", 'u'}, {"Û", 'u'}, {"œ", 'o'}, {"Œ", 'o'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char mapped = 0;
        std::size_t len = 1;
        if (c < 0x80) {
            if (std::isalnum(c)) mapped = static_cast<char>(std::tolower(c));
        } else {
            // The lead byte gives the sequence length (4, 3 or 2), and the whole sequence is
            // skipped even when no fold entry matches, so any other non-ASCII character acts as a
            // separator.
            len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            for (const auto& [from, to] : folds)
                if (text.compare(i, std::char_traits<char>::length(from), from) == 0) mapped = to;
        }
        i += len;
        // A run of unmapped characters becomes a single dash, and no dash is written at the start.
        if (mapped) out += mapped;
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // Empty text, or text with no letter or digit, gives "document".
    return out.empty() ? "document" : out;
}

}  // namespace norbela::csv
