// CSV as spreadsheet programs save it, the table every reader makes, and the choice of reader by content.
#include <algorithm>

#include "imports/reader_detail.hpp"

namespace norbela::imports {
namespace {

constexpr const char* kEmpty = "Le fichier est vide : aucune ligne d'en-tête n'a été trouvée.";

// Picks the separator from the first non-blank line, counting ';', ',' and tabs outside quotes.
// ';' wins ties, so "a;b,c" gives ';'. A tab needs strictly more hits than ','. A line with none
// of them falls back to ','.
char sniffSeparator(std::string_view text) {
    std::size_t semi = 0, comma = 0, tab = 0;
    bool quoted = false;
    bool started = false;  // blank lines before the header do not count
    for (char c : text) {
        // A doubled quote toggles twice, so an escaped quote inside a quoted cell leaves the state
        // unchanged. A line break inside quotes never ends the header line.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') {
            if (started) break;
            continue;
        }
        if (c != ' ' && c != '\t') started = true;
        semi += c == ';';
        comma += c == ',';
        tab += c == '\t';
    }
    if (semi >= comma && semi >= tab && semi > 0) return ';';
    if (tab > comma) return '\t';
    return ',';
}

}  // namespace

namespace detail {

Table makeTable(std::vector<Line> records, const Limits& limits) {
    auto first = std::find_if(records.begin(), records.end(), [](const Line& l) { return !blank(l.cells); });
    if (first == records.end()) throw ReadError(kEmpty);
    Table t;
    t.headers = first->cells;
    while (!t.headers.empty() && t.headers.back().empty()) t.headers.pop_back();
    if (t.headers.size() > limits.maxColumns)
        throw ReadError("Le fichier a trop de colonnes (" + std::to_string(limits.maxColumns) + " au plus).");
    for (auto it = first + 1; it != records.end(); ++it) {
        if (blank(it->cells)) continue;
        // Checked before the push, so at most maxRows non-blank records reach the table.
        if (t.lines.size() >= limits.maxRows)
            throw ReadError("Le fichier a trop de lignes (" + std::to_string(limits.maxRows) + " au plus).");
        // With three header columns, "a;b;c;;" has five cells whose two extra cells are empty, so
        // it is cut to three. "a;b;c;d" throws, and "a;b" is padded to three.
        it->cells.resize(std::max(it->cells.size(), t.headers.size()));
        for (std::size_t c = t.headers.size(); c < it->cells.size(); ++c)
            if (!it->cells[c].empty())
                throw ReadError("Ligne " + std::to_string(it->number) + " : plus de cellules que de colonnes d'en-tête.");
        it->cells.resize(t.headers.size());
        t.lines.push_back(std::move(*it));
    }
    return t;
}

}  // namespace detail

// Splits the decoded text into records of cells. A quote opens a cell only at its start, after
// optional spaces. A doubled quote inside gives one quote, and text after a closing quote is
// appended, so `"ab"c` gives abc.
Table readCsv(std::string_view bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes) throw ReadError(detail::kTooBig);
    auto text = toUtf8(bytes);
    char sep = sniffSeparator(text);
    std::vector<Line> records;
    // Each record carries the number of the line it starts on: line counts every break, including
    // those inside quotes, and rec is renumbered after the break is counted.
    Line rec{1, {}};
    std::string cell;
    int line = 1;
    bool quoted = false, wasQuoted = false;
    auto endCell = [&] {
        // A raw bound on cells per record, four times the column limit, so a very wide line fails
        // early; makeTable later enforces the header's width.
        if (rec.cells.size() >= limits.maxColumns * 4)
            throw ReadError("Le fichier a trop de colonnes (" + std::to_string(limits.maxColumns) + " au plus).");
        rec.cells.push_back(detail::cleanCell(cell, limits.maxCellBytes));
        cell.clear();
        wasQuoted = false;
    };
    auto endRecord = [&] {
        endCell();
        records.push_back(std::move(rec));
        rec = Line{line, {}};
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        // wasQuoted stops a second quoted section in one cell: in `"" "x"` the cell is " " after
        // the first pair, yet the next quote is kept as a literal character.
        if (c == '"' && cell.find_first_not_of(" ") == std::string::npos && !wasQuoted) {
            quoted = wasQuoted = true;
            cell.clear();
        } else if (c == sep) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // A CRLF pair counts as one break, and a lone CR also ends a record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            endRecord();
        } else {
            cell += c;
        }
    }
    if (quoted) throw ReadError("Ligne " + std::to_string(rec.number) + " : guillemet ouvrant sans guillemet fermant.");
    // A last record without a final line break is kept; after a trailing break both are empty and
    // no empty record is added.
    if (!cell.empty() || !rec.cells.empty()) endRecord();
    return detail::makeTable(std::move(records), limits);
}

Table readSpreadsheet(std::string_view bytes, const Limits& limits) {
    // Content, not the file name, chooses the reader: these four leading bytes send the upload to
    // the workbook reader, and anything else is read as CSV.
    if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return readXlsx(bytes, limits);
    return readCsv(bytes, limits);
}

}  // namespace norbela::imports
