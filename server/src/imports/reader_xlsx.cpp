// .xlsx workbooks: the zip archive (libarchive) and its XML parts (expat), first sheet only.
#include <archive.h>
#include <archive_entry.h>
#include <expat.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "imports/reader_detail.hpp"

namespace norbela::imports {
namespace {

using detail::blank;
using detail::cleanCell;

// Lets unique_ptr free the libarchive reader on every exit, including the throws below.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The parts of the archive that a sheet needs, by name.
std::map<std::string, std::string> unzip(std::string_view bytes, const Limits& limits) {
    // Reads the zip from memory and keeps, by path, only the workbook, its relations, the shared
    // strings and the worksheet entries; every other entry is skipped without being read.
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
        // ARCHIVE_WARN is tolerated and the entry is read anyway; any status other than OK, WARN
        // or EOF ends the read with an error.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) throw ReadError("Classeur illisible : le fichier .xlsx est endommagé.");
        std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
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
            // Two bounds on decompressed size, checked as each block arrives: each kept part at
            // most maxUnpackedBytes, and all kept parts together at most four times that.
            if (data.size() > limits.maxUnpackedBytes || total > 4 * limits.maxUnpackedBytes)
                throw ReadError("Le classeur est trop volumineux une fois décompressé.");
        }
        // A later entry with the same path replaces the earlier one.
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

    // Strips a namespace prefix, so "x:row" and "row" both give "row" and prefixed and unprefixed
    // documents are handled alike.
    static std::string_view local(const char* name) {
        std::string_view n(name);
        auto colon = n.rfind(':');
        return colon == std::string_view::npos ? n : n.substr(colon + 1);
    }
    // Expat passes attributes as name/value pairs ending with a null name. A missing attribute
    // gives an empty string, the same as an empty one.
    static std::string attr(const char** attrs, std::string_view wanted) {
        for (int i = 0; attrs[i]; i += 2)
            if (local(attrs[i]) == wanted) return attrs[i + 1];
        return {};
    }
    void parse(const std::string& xml) {
        // Parses the whole part in one XML_Parse call marked final; the captureless callbacks find
        // this object again through the user data pointer.
        std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> p(XML_ParserCreate("UTF-8"), XML_ParserFree);
        XML_SetUserData(p.get(), this);
        XML_SetElementHandler(
            p.get(),
            [](void* self, const XML_Char* n, const XML_Char** a) { static_cast<Sax*>(self)->start(local(n), a); },
            [](void* self, const XML_Char* n) { static_cast<Sax*>(self)->end(local(n)); });
        XML_SetCharacterDataHandler(p.get(), [](void* self, const XML_Char* s, int len) {
            static_cast<Sax*>(self)->text(std::string_view(s, static_cast<std::size_t>(len)));
        });
        // Entities declared in a document are refused (expat expands none from outside; this also
        // stops the "billion laughs").
        XML_SetEntityDeclHandler(p.get(), [](void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                             const XML_Char*, const XML_Char*, const XML_Char*) {
            // Sets a flag rather than throwing from inside the C callback; the test after
            // XML_Parse turns it into a read error even when parsing itself succeeded.
            static_cast<Sax*>(self)->entities = true;
        });
        if (XML_Parse(p.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR || entities)
            throw ReadError("Classeur illisible : son contenu XML est invalide.");
    }
    bool entities = false;
};

// Collects the shared string table. Each <si> adds one item with its <t> runs concatenated, so
// rich text keeps all its pieces. An item's position is the index that cells of type "s" use.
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
        // An <si> without text still pushes an empty item, keeping later indices aligned.
        if (n == "si") inSi = false, items.push_back(current);
    }
    void text(std::string_view s) override {
        if (inSi && inT && !inRph) current.append(s);
    }
};

struct FirstSheet : Sax {
    std::string relId;
    void start(std::string_view n, const char** a) override {
        // Keeps only the first <sheet>; its relation id is read by the local name "id", since the
        // prefix is dropped.
        if (n == "sheet" && relId.empty()) relId = attr(a, "id");
    }
    void end(std::string_view) override {}
};

struct Relations : Sax {
    std::map<std::string, std::string> targets;
    void start(std::string_view n, const char** a) override {
        // Maps each relation Id to its Target, which normalisePath turns into an archive path.
        if (n == "Relationship") targets[attr(a, "Id")] = attr(a, "Target");
    }
    void end(std::string_view) override {}
};

// Column letters of a cell reference ("AB12" -> 27), 0-based; -1 when absent.
long columnOf(const std::string& ref) {
    // Letters count in base 26 with A as 1: "AB12" gives 1*26 + 2 = 28, returned as 27. A
    // lowercase letter ends the letters, and a total past 16384 gives -1.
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
    // At most seven digits keeps std::stoi in range. "0" passes here and returns 0, which the
    // caller rejects.
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    auto n = std::stoi(text);
    return n <= 1048576 ? n : 0;
}

// Builds Lines from the sheet XML. A <row> starts a line, each <c> fills the cell at its column
// from <v> or an inline <is><t>, and the line is stored when </row> closes.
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
            // A row without r takes the position after the rows already read. With r the number
            // comes from the sheet, so line numbers stay right when empty rows are left out.
            row.number = r.empty() ? static_cast<int>(rows.size()) + 1 : rowNumber(r);
            if (row.number < 1) throw ReadError("Classeur illisible : numéro de ligne invalide.");
            nextCol = 0;
        } else if (n == "c") {
            auto ref = attr(a, "r");
            // A cell without r follows the previous cell of its row, starting at column 0.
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
            // Cells past the column limit are dropped when empty and fail the file when they hold
            // anything.
            if (static_cast<std::size_t>(col) >= limits.maxColumns) {
                if (!value.empty())
                    throw ReadError("Le fichier a trop de colonnes (" + std::to_string(limits.maxColumns) + " au plus).");
                return;
            }
            std::string text;
            if (type == "s") {
                char* endp = nullptr;
                auto idx = std::strtoul(value.c_str(), &endp, 10);
                // strtoul leaves endp on the first non-digit, so "3x" fails, as does an index past
                // the table. A sheet using shared strings without a shared-strings part fails here
                // too.
                if (value.empty() || *endp || idx >= shared.size())
                    throw ReadError("Classeur illisible : texte partagé introuvable.");
                text = shared[idx];
            } else if (type == "b") {
                // Booleans become "1" or "0", which yesNo reads as yes and no.
                text = value == "1" ? "1" : "0";
            } else {
                text = value;  // numbers, inline texts, formula results (t="str"), errors as written
            }
            // Columns left out of the XML are filled with empty cells by the resize, so cells A1
            // and C1 give three cells.
            if (row.cells.size() <= static_cast<std::size_t>(col)) row.cells.resize(col + 1);
            row.cells[col] = cleanCell(text, limits.maxCellBytes);
            nextCol = col + 1;
        }
        if (n == "row") {
            // Blank rows are always kept and only a non-blank row past the bound throws; the exact
            // row limit is left to makeTable, which skips blank records.
            if (rows.size() > limits.maxRows + 1 && !blank(row.cells))
                throw ReadError("Le fichier a trop de lignes (" + std::to_string(limits.maxRows) + " au plus).");
            rows.push_back(std::move(row));
        }
    }
    void text(std::string_view s) override {
        // Caps the raw text at four times the cell limit, so a huge value does not pile up in
        // memory before cleanCell trims it.
        if (inValue && value.size() < limits.maxCellBytes * 4) value.append(s);
    }
};

// Targets are taken relative to xl/ unless they start with '/'. "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
std::string normalisePath(std::string target) {
    if (target.rfind("/", 0) == 0) return target.substr(1);
    return "xl/" + target;
}

}  // namespace

// Order matters: shared strings are parsed before the sheet, whose "s" cells index into them, and
// the workbook with its relations picks which sheet part to read.
Table readXlsx(std::string_view bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes) throw ReadError(detail::kTooBig);
    auto parts = unzip(bytes, limits);
    std::vector<std::string> shared;
    if (auto s = parts.find("xl/sharedStrings.xml"); s != parts.end()) {
        SharedStrings ss;
        ss.parse(s->second);
        shared = std::move(ss.items);
    }
    // Kept when the workbook or its relations are missing, or when the first sheet's id has no
    // target.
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
    return detail::makeTable(std::move(reader.rows), limits);
}

}  // namespace norbela::imports
