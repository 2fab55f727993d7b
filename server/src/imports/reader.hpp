#pragma once
// Reading the spreadsheets that schools bring: CSV as spreadsheet programs save it (comma or semicolon,
// UTF-8 with or without BOM, else Windows-1252, RFC 4180 quotes) and .xlsx workbooks (first sheet).
// Pure functions over bytes: no store, no HTTP, no global state.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace norbela::imports {

struct Limits {
    std::size_t maxBytes = 4 * 1024 * 1024;      // the file as sent
    std::size_t maxRows = 10000;                 // data lines, header excluded
    std::size_t maxColumns = 60;
    std::size_t maxCellBytes = 2000;
    std::size_t maxUnpackedBytes = 32 * 1024 * 1024;  // one part of an .xlsx once unpacked
};

// The file cannot be read: `what()` is a French text for the user.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Line {
    int number = 0;  // line of the file where the record starts (the header is line 1 in a CSV)
    std::vector<std::string> cells;
};

struct Table {
    std::vector<std::string> headers;
    std::vector<Line> lines;  // blank lines left out; each has as many cells as headers
};

// Every text of a table is UTF-8 without control characters (tab and line breaks become spaces),
// trimmed, at most maxCellBytes.

// CSV bytes: the separator (`;`, `,` or tab) is the one the header line uses most, outside quotes.
Table readCsv(std::string_view bytes, const Limits& limits = {});
// An .xlsx workbook: the first sheet; the first non-empty row is the header. Cached values of formulas
// are read, never the formulas.
Table readXlsx(std::string_view bytes, const Limits& limits = {});
// Either of the above, told apart by content (a zip archive is a workbook).
Table readSpreadsheet(std::string_view bytes, const Limits& limits = {});

// UTF-8 (a leading BOM dropped) when the bytes are valid UTF-8, else read as Windows-1252.
std::string toUtf8(std::string_view bytes);
bool isUtf8(std::string_view bytes);

// A date typed in a French sheet: dd/mm/yyyy, dd-mm-yyyy, dd.mm.yyyy (day and month on 1 or 2 digits),
// yyyy-mm-dd, or a spreadsheet serial day number (1900 system, 1..2958465) -> "YYYY-MM-DD". Two-digit
// years and impossible dates give nothing.
std::optional<std::string> readDate(std::string_view text);
bool validIsoDate(std::string_view iso);

// A cell meaning yes: oui, o, yes, y, 1, true, vrai, x (trimmed, any case).
bool isYes(std::string_view text);
// A yes/no cell: yes as above; no for non, n, no, 0, false, faux; nothing otherwise.
std::optional<bool> yesNo(std::string_view text);

// Folds a text for matching: lower case, accents of Latin letters removed, runs of spaces, dashes,
// dots, apostrophes and underscores made one "_", trimmed of "_".
std::string fold(std::string_view text);

}  // namespace norbela::imports
