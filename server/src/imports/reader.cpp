/*
 * Turns uploaded bytes into a Table of cleaned UTF-8 cells, throwing ReadError with a French
 * message when a file cannot be used. A CSV is converted to UTF-8, its separator is sniffed from
 * the header line, and a quote-aware loop splits it into Lines. An .xlsx is unzipped to the few
 * parts a sheet needs. Expat walks its shared strings, workbook and relations to find the first
 * sheet, and SheetReader collects that sheet's rows. Both paths pass every cell through cleanCell
 * and end in makeTable, which picks the header, drops blank records and enforces the Limits. Date,
 * yes/no and fold helpers serve the later matching of cell values.
 */
#include "imports/reader.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace norbela::imports {
namespace {

// kTooBig is thrown by both readers before any parsing when the upload exceeds maxBytes. kEmpty is
// thrown by makeTable when every record is blank.
constexpr const char* kTooBig = "Le fichier est trop volumineux (4 Mo au plus).";
constexpr const char* kEmpty = "Le fichier est vide : aucune ligne d'en-tête n'a été trouvée.";

// Encodes one code point in one to four bytes. For example, 0xE9 gives 0xC3 (0xC0 | 0xE9 >> 6),
// then 0xA9 (0x80 | 0x29).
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

// Windows-1252 0x80..0x9F (0 where the code page has no character).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Decodes the code point at `i` of valid UTF-8 and moves `i` past it.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the number of continuation bytes (0 to 3) and its own payload bits, and
    // each continuation adds six bits. The loop also stops at the end of the view.
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    std::uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < n && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Control characters out (tab and line breaks become spaces), trimmed, bounded without cutting a
// character in two.
std::string cleanCell(std::string_view raw, std::size_t maxBytes) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        auto start = i;
        auto cp = nextCodePoint(raw, i);
        // Any run of spaces, tabs and line breaks becomes one space: "a \r\n b" gives "a b".
        if (cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n') {
            if (out.empty() || out.back() != ' ') out += ' ';
            continue;
        }
        // C0 controls, DEL, C1 controls and the byte order mark are dropped without leaving a
        // space. Other characters are copied as their original bytes.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0xFEFF) continue;
        out.append(raw.substr(start, i - start));
    }
    // A cell made only of whitespace or controls becomes empty.
    auto b = out.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    auto e = out.find_last_not_of(' ');
    out = out.substr(b, e - b + 1);
    if (out.size() > maxBytes) {
        // If out[cut] is a continuation byte, the cut steps back to that character's lead byte, so
        // the whole character is dropped. For "abéz" with maxBytes 3, out[3] is é's second byte,
        // cut becomes 2, and the result is "ab".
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

// Header + records -> a table: blank records dropped, every record padded or cut to the header's
// width (cells beyond it must be empty), limits checked.
Table makeTable(std::vector<Line> records, const Limits& limits) {
    // The header is the first non-blank record, so blank lines above it are skipped.
    auto first = std::find_if(records.begin(), records.end(), [](const Line& l) { return !blank(l.cells); });
    if (first == records.end()) throw ReadError(kEmpty);
    Table t;
    t.headers = first->cells;
    while (!t.headers.empty() && t.headers.back().empty()) t.headers.pop_back();
    if (t.headers.size() > limits.maxColumns)
        throw ReadError("Le fichier a trop de colonnes (" + std::to_string(limits.maxColumns) + " au plus).");
    for (auto it = first + 1; it != records.end(); ++it) {
        if (blank(it->cells)) continue;
        // Only kept lines count: blank ones are skipped above, and the header is not counted.
        if (t.lines.size() >= limits.maxRows)
            throw ReadError("Le fichier a trop de lignes (" + std::to_string(limits.maxRows) + " au plus).");
        // The record is widened first so cells past the header can be checked. Under three
        // headers, a,b,c,d throws with that line's number, while a,b,c,, passes and its empty
        // extras are cut. Short records are padded with empty cells.
        it->cells.resize(std::max(it->cells.size(), t.headers.size()));
        for (std::size_t c = t.headers.size(); c < it->cells.size(); ++c)
            if (!it->cells[c].empty())
                throw ReadError("Ligne " + std::to_string(it->number) + " : plus de cellules que de colonnes d'en-tête.");
        it->cells.resize(t.headers.size());
        t.lines.push_back(std::move(*it));
    }
    return t;
}

// Only the first line with something other than spaces and tabs is counted. Quoted text is
// skipped, so separators and line breaks inside quotes never count.
char sniffSeparator(std::string_view text) {
    std::size_t semi = 0, comma = 0, tab = 0;
    bool quoted = false;
    bool started = false;  // blank lines before the header do not count
    for (char c : text) {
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
    // Semicolon wins any tie it is part of, once at least one appears. Tab must strictly outnumber
    // commas. Otherwise, including a header with no separator, comma is used. "Nom;Prénom,Classe"
    // counts 1 and 1 and gives ';'.
    if (semi >= comma && semi >= tab && semi > 0) return ';';
    if (tab > comma) return '\t';
    return ',';
}

// ---- .xlsx ----

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The parts of the archive that a sheet needs, by name.
std::map<std::string, std::string> unzip(std::string_view bytes, const Limits& limits) {
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        throw ReadError("Classeur illisible : le fichier .xlsx est endommagé.");
    std::map<std::string, std::string> parts;
    archive_entry* entry = nullptr;
    std::size_t total = 0;
    for (;;) {
        int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        // ARCHIVE_WARN still lets the entry be read; any other status except end of archive is
        // treated as a damaged file.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) throw ReadError("Classeur illisible : le fichier .xlsx est endommagé.");
        std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        // Only the workbook, its relations, the shared strings and the worksheets are read; the
        // data of other entries is never read.
        bool wanted = name == "xl/workbook.xml" || name == "xl/_rels/workbook.xml.rels" ||
                      name == "xl/sharedStrings.xml" || name.rfind("xl/worksheets/", 0) == 0;
        if (!wanted) continue;
        std::string data;
        char buf[16384];
        for (;;) {
            auto n = archive_read_data(a.get(), buf, sizeof buf);
            if (n < 0) throw ReadError("Classeur illisible : le fichier .xlsx est endommagé.");
            if (n == 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            // One part may not unpack past maxUnpackedBytes, and all kept parts together may not
            // pass four times that. Both bounds are checked while inflating, so an archive is
            // stopped before it is fully unpacked.
            if (data.size() > limits.maxUnpackedBytes || total > 4 * limits.maxUnpackedBytes)
                throw ReadError("Le classeur est trop volumineux une fois décompressé.");
        }
        parts[name] = std::move(data);
    }
    return parts;
}

// A small SAX walk with expat: start/end/text callbacks on element local names (prefixes dropped).
struct Sax {
    virtual ~Sax() = default;
    virtual void start(std::string_view name, const char** attrs) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}

    // Drops a namespace prefix ("x:si" becomes "si"), so prefixed and unprefixed documents are
    // walked alike.
    static std::string_view local(const char* name) {
        std::string_view n(name);
        auto colon = n.rfind(':');
        return colon == std::string_view::npos ? n : n.substr(colon + 1);
    }
    // Expat passes attributes as a null-terminated array of name, value pairs. The first whose
    // local name matches wins, and a missing one gives an empty string.
    static std::string attr(const char** attrs, std::string_view wanted) {
        for (int i = 0; attrs[i]; i += 2)
            if (local(attrs[i]) == wanted) return attrs[i + 1];
        return {};
    }
    void parse(const std::string& xml) {
        // The whole part is parsed in one call, and the parser is freed on every exit, including a
        // throw.
        std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> p(XML_ParserCreate("UTF-8"), XML_ParserFree);
        XML_SetUserData(p.get(), this);
        XML_SetElementHandler(
            p.get(),
            [](void* self, const XML_Char* n, const XML_Char** a) { static_cast<Sax*>(self)->start(local(n), a); },
            [](void* self, const XML_Char* n) { static_cast<Sax*>(self)->end(local(n)); });
        // Expat may split one text node over several calls, so subclasses append rather than
        // assign.
        XML_SetCharacterDataHandler(p.get(), [](void* self, const XML_Char* s, int len) {
            static_cast<Sax*>(self)->text(std::string_view(s, static_cast<std::size_t>(len)));
        });
        // Entities declared in a document are refused (expat expands none from outside; this also
        // stops the "billion laughs").
        XML_SetEntityDeclHandler(p.get(), [](void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                             const XML_Char*, const XML_Char*, const XML_Char*) {
            // This only records the declaration. The flag is checked after XML_Parse returns, so
            // any document declaring an entity is refused even when it parses.
            static_cast<Sax*>(self)->entities = true;
        });
        if (XML_Parse(p.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR || entities)
            throw ReadError("Classeur illisible : son contenu XML est invalide.");
    }
    bool entities = false;
};

// Collects one string per si in document order, so items[i] is the text a cell of type "s" with
// value i refers to. The t runs of a rich-text item are concatenated.
struct SharedStrings : Sax {
    std::vector<std::string> items;
    std::string current;
    bool inSi = false, inT = false, inRph = false;
    void start(std::string_view n, const char**) override {
        if (n == "si") inSi = true, current.clear();
        if (n == "rPh") inRph = true;  // phonetic runs are not part of the text
        if (n == "t") inT = true;
    }
    void end(std::string_view n) override {
        if (n == "t") inT = false;
        if (n == "rPh") inRph = false;
        // An si without text still pushes an empty string, keeping later indices aligned.
        if (n == "si") inSi = false, items.push_back(current);
    }
    void text(std::string_view s) override {
        if (inSi && inT && !inRph) current.append(s);
    }
};

struct FirstSheet : Sax {
    std::string relId;
    void start(std::string_view n, const char** a) override {
        // Only the first sheet element's relationship id is kept. Matching on the local name finds
        // r:id but not sheetId.
        if (n == "sheet" && relId.empty()) relId = attr(a, "id");
    }
    void end(std::string_view) override {}
};

struct Relations : Sax {
    std::map<std::string, std::string> targets;
    void start(std::string_view n, const char** a) override {
        // A repeated Id keeps the last target.
        if (n == "Relationship") targets[attr(a, "Id")] = attr(a, "Target");
    }
    void end(std::string_view) override {}
};

// Column letters of a cell reference ("AB12" -> 27), 0-based; -1 when absent.
long columnOf(const std::string& ref) {
    // This is base 26 without a zero: "AB12" gives 1*26+2 = 28, returned as 27. Letters must be
    // upper case, and reading stops at the first other character. Passing 16384 refuses the
    // reference, which also keeps long letter runs from overflowing.
    long col = 0;
    std::size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
        col = col * 26 + (ref[i] - 'A' + 1);
        if (col > 16384) return -1;
    }
    return i == 0 ? -1 : col - 1;
}

// A row number of a sheet (1..1048576); 0 when it is not one.
int rowNumber(const std::string& text) {
    // At most seven digits reach stoi, so it cannot overflow. Zero, values above 1048576 and
    // non-digits give 0, which start() turns into a ReadError.
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    auto n = std::stoi(text);
    return n <= 1048576 ? n : 0;
}

// Builds one Line per row, placing each cell at the column its reference names, so skipped cells
// leave empty strings between. shared must outlive the reader.
struct SheetReader : Sax {
    const std::vector<std::string>& shared;
    const Limits& limits;
    std::vector<Line> rows;
    Line row;
    long nextCol = 0, col = 0;
    std::string type, value;
    bool inValue = false, inInline = false;
    SheetReader(const std::vector<std::string>& s, const Limits& l) : shared(s), limits(l) {}

    void start(std::string_view n, const char** a) override {
        if (n == "row") {
            row = Line{};
            auto r = attr(a, "r");
            // Numbers come from the row's r attribute, so they match the sheet even when empty
            // rows are absent from the XML. Without r, the row is numbered one past the rows read
            // so far.
            row.number = r.empty() ? static_cast<int>(rows.size()) + 1 : rowNumber(r);
            if (row.number < 1) throw ReadError("Classeur illisible : numéro de ligne invalide.");
            nextCol = 0;
        } else if (n == "c") {
            auto ref = attr(a, "r");
            // A cell without a reference goes just after the previous cell of the same row.
            col = ref.empty() ? nextCol : columnOf(ref);
            if (col < 0) throw ReadError("Classeur illisible : référence de cellule invalide.");
            type = attr(a, "t");
            value.clear();
        } else if (n == "v") {
            inValue = true;
        } else if (n == "is") {
            inInline = true;
        } else if (n == "t" && inInline) {
            inValue = true;
        }
    }
    void end(std::string_view n) override {
        if (n == "v" || n == "t") inValue = false;
        if (n == "is") inInline = false;
        if (n == "c") {
            // Cells at or past maxColumns are dropped when empty and throw only when they hold a
            // value.
            if (static_cast<std::size_t>(col) >= limits.maxColumns) {
                if (!value.empty())
                    throw ReadError("Le fichier a trop de colonnes (" + std::to_string(limits.maxColumns) + " au plus).");
                return;
            }
            std::string text;
            if (type == "s") {
                char* endp = nullptr;
                auto idx = std::strtoul(value.c_str(), &endp, 10);
                // The value must be only a decimal index inside shared; an empty, non-numeric or
                // out-of-range index throws.
                if (value.empty() || *endp || idx >= shared.size())
                    throw ReadError("Classeur illisible : texte partagé introuvable.");
                text = shared[idx];
            } else if (type == "b") {
                // Booleans become "1" or "0", which yesNo reads as yes and no.
                text = value == "1" ? "1" : "0";
            } else {
                text = value;  // numbers, inline texts, formula results (t="str"), errors as written
            }
            // A first cell at C5 resizes the row to three cells, leaving A and B empty.
            if (row.cells.size() <= static_cast<std::size_t>(col)) row.cells.resize(col + 1);
            row.cells[col] = cleanCell(text, limits.maxCellBytes);
            nextCol = col + 1;
        }
        if (n == "row") {
            // Blank rows are kept here too. Once more than maxRows + 1 rows are held, a further
            // non-blank row throws early; makeTable still does the exact count.
            if (rows.size() > limits.maxRows + 1 && !blank(row.cells))
                throw ReadError("Le fichier a trop de lignes (" + std::to_string(limits.maxRows) + " au plus).");
            rows.push_back(std::move(row));
        }
    }
    void text(std::string_view s) override {
        // Raw text is capped at four times maxCellBytes to bound memory; cleanCell then cuts to
        // maxCellBytes.
        if (inValue && value.size() < limits.maxCellBytes * 4) value.append(s);
    }
};

// Targets are relative to xl/ unless they start with "/". "worksheets/sheet2.xml" becomes
// "xl/worksheets/sheet2.xml", and "/xl/worksheets/sheet2.xml" loses its slash.
std::string normalisePath(std::string target) {
    if (target.rfind("/", 0) == 0) return target.substr(1);
    return "xl/" + target;
}

}  // namespace

// Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are refused. So are overlong forms (below min), values
// above 0x10FFFF, and surrogates.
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
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for the two-, three- and
        // four-byte forms.
        std::uint32_t cp = c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the input makes the text invalid.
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

std::string toUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (isUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    // Windows-1252 fallback: bytes below 0x80 are unchanged, and 0xA0 and up equal their code
    // point (0xE9 becomes U+00E9, two bytes). 0x80 to 0x9F go through kCp1252High, with unassigned
    // entries becoming U+FFFD.
    for (unsigned char c : bytes) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0xA0) appendUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD);
        else appendUtf8(out, c);
    }
    return out;
}

Table readCsv(std::string_view bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes) throw ReadError(kTooBig);
    auto text = toUtf8(bytes);
    char sep = sniffSeparator(text);
    std::vector<Line> records;
    // line counts every break, including those inside quotes, so each record's number is the file
    // line where it starts.
    Line rec{1, {}};
    std::string cell;
    int line = 1;
    bool quoted = false, wasQuoted = false;
    auto endCell = [&] {
        // Cells per record are first bounded at four times maxColumns so a line of separators
        // cannot grow without end. makeTable then enforces the header width.
        if (rec.cells.size() >= limits.maxColumns * 4)
            throw ReadError("Le fichier a trop de colonnes (" + std::to_string(limits.maxColumns) + " au plus).");
        rec.cells.push_back(cleanCell(cell, limits.maxCellBytes));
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
        // Inside quotes, a doubled quote is one literal quote and a single quote closes.
        // Separators and line breaks stay as cell text, and cleanCell later turns the breaks into
        // spaces.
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
        // A quote opens quoting only at the start of a cell, after spaces at most, and only once
        // per cell. The spaces before it are discarded, and in ab"c the quote is plain text.
        if (c == '"' && cell.find_first_not_of(" ") == std::string::npos && !wasQuoted) {
            quoted = wasQuoted = true;
            cell.clear();
        } else if (c == sep) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // CRLF counts as one break. Every break ends a record, even on an empty line;
            // makeTable then drops such records as blank.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            endRecord();
        } else {
            cell += c;
        }
    }
    if (quoted) throw ReadError("Ligne " + std::to_string(rec.number) + " : guillemet ouvrant sans guillemet fermant.");
    // A last record without a final break is kept. After a final break, rec and cell are empty, so
    // nothing is added.
    if (!cell.empty() || !rec.cells.empty()) endRecord();
    return makeTable(std::move(records), limits);
}

Table readXlsx(std::string_view bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes) throw ReadError(kTooBig);
    auto parts = unzip(bytes, limits);
    std::vector<std::string> shared;
    // Shared strings are read first because cells of type s index into them. Without this part the
    // list stays empty, and any such cell throws.
    if (auto s = parts.find("xl/sharedStrings.xml"); s != parts.end()) {
        SharedStrings ss;
        ss.parse(s->second);
        shared = std::move(ss.items);
    }
    // This default path is used when the workbook or its relations are missing, or the first
    // sheet's id has no target.
    std::string sheetPath = "xl/worksheets/sheet1.xml";
    auto wb = parts.find("xl/workbook.xml");
    auto rels = parts.find("xl/_rels/workbook.xml.rels");
    if (wb != parts.end() && rels != parts.end()) {
        FirstSheet fs;
        fs.parse(wb->second);
        Relations rs;
        rs.parse(rels->second);
        if (auto t = rs.targets.find(fs.relId); t != rs.targets.end()) sheetPath = normalisePath(t->second);
    }
    auto sheet = parts.find(sheetPath);
    if (sheet == parts.end()) throw ReadError("Classeur illisible : aucune feuille n'a été trouvée.");
    SheetReader reader(shared, limits);
    reader.parse(sheet->second);
    return makeTable(std::move(reader.rows), limits);
}

Table readSpreadsheet(std::string_view bytes, const Limits& limits) {
    // The zip local-file signature marks a workbook; anything else goes through the CSV reader.
    if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return readXlsx(bytes, limits);
    return readCsv(bytes, limits);
}

bool validIsoDate(std::string_view iso) {
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (iso[i] < '0' || iso[i] > '9') return false;
    int y = std::stoi(std::string(iso.substr(0, 4))), m = std::stoi(std::string(iso.substr(5, 2))),
        d = std::stoi(std::string(iso.substr(8, 2)));
    // Years before 1900 are refused. February gets 29 days only in leap years, so 1900 (divisible
    // by 100 but not 400) has 28 and 2000 has 29.
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::optional<std::string> readDate(std::string_view raw) {
    std::string t;
    // Every space is removed first, so spaces around digits or separators do not matter.
    for (char c : raw)
        if (c != ' ') t += c;
    if (t.empty()) return std::nullopt;
    char buf[16];
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        // At most seven digits reach stol, so it cannot overflow, and the range is checked before
        // conversion.
        if (t.size() > 7) return std::nullopt;
        long serial = std::stol(t);
        if (serial < 1 || serial > 2958465) return std::nullopt;
        // Day 60 is the 29 February 1900 that never was; from 61 on, day 1 is 1899-12-31 + 1.
        if (serial == 60) return std::nullopt;
        // From serial 61 on, one day is taken off to skip day 60: serial 59 gives day 59 and
        // serial 61 gives day 60.
        long days = serial < 60 ? serial : serial - 1;
        // Days since 1899-12-31 -> civil date (Howard Hinnant's algorithm, from 1970-01-01).
        long z = days - 25568 + 719468;
        long era = (z >= 0 ? z : z - 146096) / 146097;
        long doe = z - era * 146097;
        long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        long y = yoe + era * 400, doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
        // mp counts months from March, so mp 10 and 11 are January and February, whose civil year
        // is one later; the ++y below adds it.
        long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
        if (m <= 2) ++y;
        std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld", y, m, d);
        return validIsoDate(buf) ? std::optional<std::string>(buf) : std::nullopt;
    }
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // yyyy-mm-dd is recognised by its dash positions and only validated. A dd-mm-yyyy text has its
    // dashes elsewhere and falls through.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') return validIsoDate(t) ? std::optional<std::string>(t) : std::nullopt;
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
    if (!digits(d) || !digits(m) || !digits(y) || d.size() > 2 || m.size() > 2 || y.size() != 4) return std::nullopt;
    // Day and month are zero-padded into ISO order, so day 7 and month 3 give "-03-07" after the
    // year. validIsoDate then refuses impossible days such as 31 in a 30-day month.
    std::snprintf(buf, sizeof buf, "%s-%02d-%02d", std::string(y).c_str(), std::stoi(std::string(m)),
                  std::stoi(std::string(d)));
    return validIsoDate(buf) ? std::optional<std::string>(buf) : std::nullopt;
}

std::string fold(std::string_view text) {
    std::string out;
    bool gap = false;
    for (std::size_t i = 0; i < text.size();) {
        auto cp = nextCodePoint(text, i);
        std::string piece;
        // Accented Latin-1 letters and the Latin ligatures become their base letters in lower case
        // (É to e, Œ to oe); unlisted code points are kept as they are.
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
            // Typographic apostrophes and quotes, non-breaking spaces, and en and em dashes also
            // only mark a gap.
            gap = true;
            continue;
        } else appendUtf8(piece, cp);
        // A pending gap becomes one "_" only between two pieces, so runs collapse and leading or
        // trailing separators vanish: " Le  Nom-d'usage " gives "le_nom_d_usage".
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += piece;
    }
    return out;
}

// Text read as no, and unrecognised text, are both false.
bool isYes(std::string_view text) { return yesNo(text).value_or(false); }

std::optional<bool> yesNo(std::string_view text) {
    // Matching is on the folded text, so case, surrounding spaces and accents do not matter: " OUI
    // " and "Vrai" match.
    auto f = fold(text);
    for (const char* y : {"oui", "o", "yes", "y", "1", "true", "vrai", "x"})
        if (f == y) return true;
    for (const char* n : {"non", "n", "no", "0", "false", "faux"})
        if (f == n) return false;
    return std::nullopt;
}

}  // namespace norbela::imports
