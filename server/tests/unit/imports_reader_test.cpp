// The spreadsheet reader on files as spreadsheet programs save them, and its small helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "imports/engine.hpp"
#include "imports/reader.hpp"

using namespace norbela::imports;

namespace {

// Opens the file in binary mode, so line endings and encodings reach the reader untouched. The
// directory comes from the NORBELA_IMPORT_FIXTURES macro. A missing file records a failure and
// yields an empty string.
std::string fixture(const std::string& name) {
    std::ifstream f(std::string(NORBELA_IMPORT_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Turns literals into a vector of strings so that whole rows compare with EXPECT_EQ.
std::vector<std::string> cells(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

}  // namespace

// A Windows-1252 file separated by semicolons comes back as UTF-8 text. Line numbers follow the
// file, so the first data line after the header is 2.
TEST(ImportReader, FrenchSpreadsheetCsvInWindows1252WithSemicolons) {
    auto t = readSpreadsheet(fixture("eleves-tableur-fr.csv"));
    EXPECT_EQ(t.headers, cells({"Nom", "Prénoms", "Né(e) le", "Classe", "Lieu de naissance", "Téléphone parent",
                                "parent_smartphone"}));
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0].number, 2);
    EXPECT_EQ(t.lines[0].cells, cells({"DOSSOU", "Amélie Françoise", "05/09/2013", "6ème A", "Porto-Novo", "0197112233", "Oui"}));
    // A row shorter than the header is padded with empty cells.
    EXPECT_EQ(t.lines[1].cells[6], "");  // missing trailing cells are empty
    EXPECT_EQ(t.lines[2].number, 4);
}

// The byte order mark does not end up in the first header, and commas are detected as the
// separator.
TEST(ImportReader, Utf8WithBomCommasAndBlankLines) {
    auto t = readSpreadsheet(fixture("eleves-bom.csv"));
    EXPECT_EQ(t.headers, cells({"nom", "prenoms", "date_naissance", "classe"}));
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0].cells, cells({"HOUNSOU", "Noël", "2013-01-15", "6e A"}));
    EXPECT_EQ(t.lines[1].number, 4);  // the blank line 3 is skipped, numbering follows the file
}

TEST(ImportReader, QuotedCellsWithSeparatorsQuotesAndLineBreaks) {
    auto t = readSpreadsheet(fixture("eleves-multiligne.csv"));
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0].number, 2);
    EXPECT_EQ(t.lines[0].cells, cells({"AKPLOGAN", "Jean \"Jeannot\"", "01/02/2013", "6e A", "Cotonou; quartier Akpakpa"}));
    EXPECT_EQ(t.lines[1].number, 4);  // the record of line 2 spans two lines of the file
    EXPECT_EQ(t.lines[1].cells[1], "Marie Claire");
}

// Cells that begin with '=' or '@' are returned exactly as written, with nothing stripped or
// added.
TEST(ImportReader, FormulaLookingCellsStayTexts) {
    auto t = readSpreadsheet(fixture("eleves-formules.csv"));
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0].cells[0], "=CMD()");
    EXPECT_EQ(t.lines[0].cells[1], "=HYPERLINK(\"http://x\")");
    EXPECT_EQ(t.lines[1].cells[1], "@Paul");
}

// Shared and inline strings are both resolved. The date cell stays the serial number "41640" until
// readDate turns it into an ISO date. The first data line is numbered 3, not 2.
TEST(ImportReader, XlsxFirstSheetSharedAndInlineStringsFormulaValues) {
    auto t = readSpreadsheet(fixture("eleves.xlsx"));
    EXPECT_EQ(t.headers, cells({"Nom", "Prénoms", "Date de naissance", "Classe"}));
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0].number, 3);
    EXPECT_EQ(t.lines[0].cells, cells({"GBÈTO", "Sènan", "41640", "6e A"}));
    EXPECT_EQ(readDate(t.lines[0].cells[2]), "2014-01-01");
    EXPECT_EQ(t.lines[1].cells, cells({"Tchibozo", "=CMD()", "", "6e A"}));  // the formula's value, not the formula
}

TEST(ImportReader, RefusesWhatItCannotRead) {
    struct Case {
        std::string bytes;
        const char* message;
    };
    // These limits are small enough that three or four columns, or three rows, cross them. Each
    // case names a fragment of the expected message.
    Limits small;
    small.maxRows = 2;
    small.maxColumns = 3;
    const Case cases[] = {
        {"", "Le fichier est vide"},
        {"\n\n ; \n", "Le fichier est vide"},
        {"a;b\n\"x;y\n", "guillemet ouvrant"},
        {"a;b;c;d\n1;2;3;4\n", "trop de colonnes"},
        {"a;b\n1;2\n3;4\n5;6\n", "trop de lignes"},
        {"a;b\n1;2;3\n", "plus de cellules que de colonnes"},
        {std::string("PK\x03\x04", 4) + "not a zip", "Classeur illisible"},
    };
    for (const auto& c : cases) {
        try {
            readSpreadsheet(c.bytes, small);
            // Reached only when no ReadError was thrown.
            ADD_FAILURE() << "accepted: " << c.bytes;
        } catch (const ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    Limits tiny;
    tiny.maxBytes = 10;
    // The input is 16 bytes against a 10-byte limit.
    EXPECT_THROW(readCsv("nom;prenoms\nA;B\n", tiny), ReadError);
}

TEST(ImportReader, CellsAreCleanUtf8) {
    // In "  A\x01B\t ", the control characters are dropped and the spaces around are trimmed,
    // giving "AB". The stray byte order mark and spaces in the second cell leave "C".
    auto t = readCsv("nom;prenoms\n  A\x01" "B\t ;\xEF\xBB\xBF C \n");
    EXPECT_EQ(t.lines[0].cells, cells({"AB", "C"}));
    // Windows-1252 specifics: the euro sign and the curly apostrophe.
    EXPECT_EQ(toUtf8("\x80 l\x92\xE9t\xE9"), "€ l’été");
    // toUtf8 drops a leading byte order mark.
    EXPECT_EQ(toUtf8("\xEF\xBB\xBF" "déjà"), "déjà");
    // A lone lead byte with no continuation byte is not UTF-8.
    EXPECT_FALSE(isUtf8("\xC3"));
    EXPECT_FALSE(isUtf8("\xED\xA0\x80"));  // a surrogate
}

TEST(ImportReader, LongCellsAreCutWithoutSplittingACharacterNorEndingOnASpace) {
    Limits limits;
    limits.maxCellBytes = 4;
    // Cut just after the space of "abc def", and inside "é" (2 bytes).
    auto t = readCsv("a;b\nabc def;abcé\n", limits);
    EXPECT_EQ(t.lines[0].cells, cells({"abc", "abc"}));
}

// Accepted forms are day-month-year with '/', '-' or '.', and ISO. Bare numbers are spreadsheet
// serial days, where 1 is 1900-01-01 and 61 is 1900-03-01. Serial 60, the nonexistent 29 February
// 1900, is refused, as are two-digit years, year-first with slashes and impossible days.
TEST(ImportReader, FrenchDates) {
    const std::pair<const char*, const char*> cases[] = {
        {"05/09/2013", "2013-09-05"}, {"5/9/2013", "2013-09-05"}, {"05-09-2013", "2013-09-05"},
        {"05.09.2013", "2013-09-05"}, {"2013-09-05", "2013-09-05"}, {"29/02/2012", "2012-02-29"},
        {"41640", "2014-01-01"},      {"1", "1900-01-01"},          {"61", "1900-03-01"},
        {"31/02/2013", ""},           {"29/02/2013", ""},           {"05/09/13", ""},
        {"13/13/2013", ""},           {"2013/09/05", ""},           {"hier", ""},
        {"", ""},                     {"60", ""},
    };
    // value_or("") lets "no date" compare as the empty string.
    for (const auto& [in, out] : cases) EXPECT_EQ(readDate(in).value_or(""), out) << in;
}

TEST(ImportReader, YesNoValues) {
    // Case and surrounding spaces do not matter, and "x" counts as yes.
    for (const char* y : {"oui", " Oui ", "O", "yes", "y", "1", "true", "VRAI", "x", "X"}) EXPECT_TRUE(isYes(y)) << y;
    for (const char* n : {"non", "Non", "n", "0", "faux", ""}) EXPECT_FALSE(isYes(n)) << n;
    // yesNo has three outcomes: true, false, or nullopt when the text is neither. isYes is false
    // for anything not recognised as yes.
    EXPECT_EQ(yesNo("peut-être"), std::nullopt);
    EXPECT_EQ(yesNo("NON"), false);
}

// Headers are matched four ways. "NOM" matches a column name exactly despite case, "Né(e) le"
// matches the alias "ne(e)_le", near spellings like "Prenom" and "Clase" are guessed ("ai"), and
// anything else is unmapped.
TEST(ImportEngine, HeadersMatchExactlyByAliasOrByGuess) {
    std::vector<ColumnSpec> cols{{"nom", true, {"nom_de_famille"}},
                                 {"prenoms", true, {"prenom(s)"}},
                                 {"date_naissance", true, {"ne(e)_le"}},
                                 {"classe", true, {}}};
    auto m = mapHeaders({"NOM", "Prenom", "Né(e) le", "Clase", "Remarques"}, cols);
    EXPECT_EQ(m[0].column, "nom");
    EXPECT_EQ(m[0].origin, "exact");
    EXPECT_EQ(m[1].column, "prenoms");
    EXPECT_EQ(m[1].origin, "ai");
    EXPECT_EQ(m[2].column, "date_naissance");
    EXPECT_EQ(m[2].origin, "alias");
    EXPECT_EQ(m[3].column, "classe");
    EXPECT_EQ(m[3].origin, "ai");
    EXPECT_EQ(m[4].origin, "unmapped");
    // A column is taken once: the second "Nom" is left unmapped.
    auto twice = mapHeaders({"Nom", "nom"}, cols);
    EXPECT_EQ(twice[1].origin, "unmapped");
}

// The level suffixes (e, ème, eme, ième, or none) and separators all collapse to one key.
// Abbreviated and full names of the same level meet, while a different section letter or number
// keeps the keys apart.
TEST(ImportEngine, ClassSpellingsMeetOnOneKey) {
    for (const char* s : {"6e A", "6ème A", "6eme a", "6 A", "6EME-A", "6ième A"}) EXPECT_EQ(matchKey(s), "6ea") << s;
    EXPECT_EQ(matchKey("Terminale D 2"), matchKey("Tle D 2"));
    EXPECT_EQ(matchKey("Seconde C"), matchKey("2nde C"));
    EXPECT_EQ(matchKey("1ère D"), matchKey("Première D"));
    EXPECT_NE(matchKey("6e A"), matchKey("6e B"));
    EXPECT_NE(matchKey("CE1"), matchKey("CE2"));
}
