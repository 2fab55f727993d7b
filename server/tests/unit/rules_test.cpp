// Pure rules: money, CSV cells, file names, roles, time zones, file sniffing, links, paging.
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "common/json.hpp"
#include "common/money.hpp"
#include "http/paging.hpp"
#include "common/time.hpp"
#include "http/uploads.hpp"
#include "auth/access.hpp"
#include "core/notifications.hpp"
#include "docs/csv.hpp"

using namespace norbela;

// fcfa groups digits by thousands with U+202F between groups and appends " FCFA"; francs does the
// same with " F" and keeps a leading minus. Example: 1250000 is split as 1, 250 and 000.
TEST(Money, FrenchGroupingWithNarrowNoBreakSpace) {
    const std::string nb = "\u202F";
    EXPECT_EQ(money::fcfa(0), "0 FCFA");
    EXPECT_EQ(money::fcfa(999), "999 FCFA");
    EXPECT_EQ(money::fcfa(1000), "1" + nb + "000 FCFA");
    EXPECT_EQ(money::fcfa(1250000), "1" + nb + "250" + nb + "000 FCFA");
    EXPECT_EQ(money::francs(-25000), "-25" + nb + "000 F");
}

// French number words: vingt and cent take an s when multiplied and last, also before million and
// milliard (nouns) but never before mille (an adjective, itself invariable); "et un" up to 71.
TEST(Money, AmountsInFrenchWords) {
    // Each pair is an input and its expected words. The cases sit on both sides of each agreement
    // rule: 80 against 81, 200 against 201, 80000 where vingt loses its s before mille, 80000000
    // where it keeps it before millions, and the int64 extremes.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "zéro"},
        {1, "un"},
        {16, "seize"},
        {17, "dix-sept"},
        {21, "vingt et un"},
        {61, "soixante et un"},
        {70, "soixante-dix"},
        {71, "soixante et onze"},
        {77, "soixante-dix-sept"},
        {80, "quatre-vingts"},
        {81, "quatre-vingt-un"},
        {91, "quatre-vingt-onze"},
        {99, "quatre-vingt-dix-neuf"},
        {100, "cent"},
        {101, "cent un"},
        {180, "cent quatre-vingts"},
        {200, "deux cents"},
        {201, "deux cent un"},
        {280, "deux cent quatre-vingts"},
        {1000, "mille"},
        {1001, "mille un"},
        {2000, "deux mille"},
        {21000, "vingt et un mille"},
        {25000, "vingt-cinq mille"},
        {80000, "quatre-vingt mille"},
        {81000, "quatre-vingt-un mille"},
        {180000, "cent quatre-vingt mille"},
        {200000, "deux cent mille"},
        {280000, "deux cent quatre-vingt mille"},
        {400080, "quatre cent mille quatre-vingts"},
        {1000000, "un million"},
        {1080000, "un million quatre-vingt mille"},
        {2000000, "deux millions"},
        {21000000, "vingt et un millions"},
        {80000000, "quatre-vingts millions"},
        {200000000, "deux cents millions"},
        {280000200, "deux cent quatre-vingts millions deux cents"},
        {999999999, "neuf cent quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
                    "quatre-vingt-dix-neuf"},
        {1000000000, "un milliard"},
        {2000000001, "deux milliards un"},
        {80000000000, "quatre-vingts milliards"},
        {-80, "moins quatre-vingts"},
        {INT64_MAX, "neuf trillions deux cent vingt-trois billiards trois cent soixante-douze billions trente-six "
                    "milliards huit cent cinquante-quatre millions sept cent soixante-quinze mille huit cent sept"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(money::inWords(n), words) << n;
    // INT64_MIN has no positive counterpart in int64, so only the start of its spelling is
    // checked.
    EXPECT_NE(money::inWords(INT64_MIN).rfind("moins neuf trillions", 0), std::string::npos);
    // A number ending on million or milliard takes "de" before its unit.
    EXPECT_EQ(money::fcfaInWords(25000), "vingt-cinq mille francs CFA");
    // One and zero take the singular unit.
    EXPECT_EQ(money::fcfaInWords(1), "un franc CFA");
    EXPECT_EQ(money::fcfaInWords(0), "zéro franc CFA");
    EXPECT_EQ(money::fcfaInWords(2000000), "deux millions de francs CFA");
    // The expected words show that json::kMaxAmount is one milliard, which ends on milliard and so
    // takes "de".
    EXPECT_EQ(money::fcfaInWords(json::kMaxAmount), "un milliard de francs CFA");
    // Ending on "un" after millions, so there is no "de" here.
    EXPECT_EQ(money::fcfaInWords(2000001), "deux millions un francs CFA");
}

// Every amount of a request goes through one reader: whole francs from 0 to the maximum, a wrong type
// is 400, a wrong value 422 (never stored negative, never wrapped).
TEST(Money, AmountFieldsAreWholeFrancsUpToTheMaximum) {
    // Each case gives a body, whether numeric text is accepted, and either the expected value or
    // the expected status; a status of zero means the value must be accepted.
    struct Case {
        const char* body;
        json::AmountTexts texts;
        // nullopt means the field is absent, null or an empty text, and optAmount returns no
        // amount for it.
        std::optional<std::int64_t> value;  // when accepted
        int status;                         // when refused
    };
    // With Refused, only JSON numbers count. With Accepted, a string holding whole francs is also
    // read: it is trimmed, and leading zeros and a ".00" fraction are allowed.
    const auto R = json::AmountTexts::Refused, A = json::AmountTexts::Accepted;
    // The cases sit around the limit: 1000000000 passes and 1000000001 gives 422. Values beyond
    // int64, 1e20, negatives and fractions also give 422, and a wrong JSON type gives 400.
    const Case cases[] = {
        {R"({"a": 0})", R, 0, 0},
        {R"({"a": 1500})", R, 1500, 0},
        {R"({"a": 1500.0})", R, 1500, 0},
        {R"({"a": 1000000000})", R, 1000000000, 0},
        {R"({"a": null})", R, std::nullopt, 0},
        {R"({})", R, std::nullopt, 0},
        {R"({"a": 1000000001})", R, {}, 422},
        {R"({"a": 9223372036854775807})", R, {}, 422},
        {R"({"a": 9223372036854775808})", R, {}, 422},
        {R"({"a": 10000000000000000000})", R, {}, 422},
        {R"({"a": 1e20})", R, {}, 422},
        {R"({"a": -1})", R, {}, 422},
        {R"({"a": -9223372036854775808})", R, {}, 422},
        {R"({"a": 12.5})", R, {}, 422},
        {R"({"a": "1500"})", R, {}, 400},
        {R"({"a": true})", R, {}, 400},
        {R"({"a": [1]})", R, {}, 400},
        {R"({"a": "1500"})", A, 1500, 0},
        {R"({"a": " 3000.00 "})", A, 3000, 0},
        {R"({"a": "0007"})", A, 7, 0},
        {R"({"a": ""})", A, std::nullopt, 0},
        {R"({"a": "1000000000"})", A, 1000000000, 0},
        {R"({"a": "1000000001"})", A, {}, 422},
        {R"({"a": "99999999999999999999999"})", A, {}, 422},
        {R"({"a": "12.5"})", A, {}, 422},
        {R"({"a": "-5"})", A, {}, 422},
        {R"({"a": "1e9"})", A, {}, 422},
        {R"({"a": false})", A, {}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto o = json::parseObject(c.body);
        if (c.status == 0) {
            EXPECT_EQ(json::optAmount(o, "a", "Montant", c.texts), c.value);
            continue;
        }
        try {
            json::optAmount(o, "a", "Montant", c.texts);
            // Reaching this line means no exception was thrown, which is a failure for a refused
            // case.
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), c.status);
            // The error names the JSON key, not the label passed as the third argument.
            EXPECT_EQ(e.field(), "a");
            // Only the cases just past the limit are checked for the message, which writes the
            // limit with fcfa's grouping after the label.
            if (c.status == 422 && std::string(c.body).find("000000001") != std::string::npos) {
                EXPECT_EQ(std::string(e.what()), "Montant : 1\u202F000\u202F000\u202F000 FCFA au plus.");
            }
        }
    }
}

TEST(Text, Utf8AndControlCharactersAreCheckedAtTheEdge) {
    // Tab, CR and LF count as text; empty and multibyte strings pass.
    for (std::string ok : {"", "abc", "été", "\u20AC", "\U0001F600", "Tab\tet\r\nligne"})
        EXPECT_TRUE(json::cleanText(ok)) << ok;
    // Malformed UTF-8, an embedded NUL and control characters other than tab, CR and LF are all
    // refused by cleanText.
    for (std::string bad : std::vector<std::string>{"\xFF", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                                                    "\xF4\x90\x80\x80", "\x80", std::string("a\0b", 3), "\x01", "\x1B[31m"})
        EXPECT_FALSE(json::cleanText(bad)) << bad;
    // validUtf8 checks only the encoding, so ESC, which cleanText refuses, passes here.
    EXPECT_TRUE(json::validUtf8("\x1B"));
    // JSON texts holding a control character are refused whole, named by their field.
    for (std::string body : {R"({"lastname": "A\u0000B"})", R"({"a": {"lastname": "\u0007"}})", R"({"l\u0000": 1})",
                             R"({"list": ["ok", "\u001F"]})"}) {
        // Control characters are searched for in nested objects, in arrays and in keys, not only
        // in top-level values.
        SCOPED_TRACE(body);
        try {
            json::parseObject(body);
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 400);
            EXPECT_NE(std::string(e.what()).find("caractère de contrôle"), std::string::npos) << e.what();
        }
    }
    // LF and tab inside a JSON string survive parsing unchanged.
    EXPECT_EQ(json::parseObject(R"({"address": "Rue 12\nCotonou\tBJ"})").at("address"), "Rue 12\nCotonou\tBJ");
    // Not UTF-8 at all (raw bytes in the body): refused by the parser.
    EXPECT_THROW(json::parseObject("{\"lastname\": \"\xFF\"}"), ApiError);
}

TEST(Json, NumbersBeyondADoubleAreRefusedNotMadeInfinite) {
    // The parser turns them into infinities, which an answer cannot write back as JSON.
    for (std::string body : {R"({"value": 1e400})", R"({"a": {"value": -1E999}})", R"({"testData": [12, 1e309]})",
                             R"({"value": 18446744073709551614744073E709551615})"}) {
        // The out-of-range number sits at top level, in a nested object, in an array, or comes
        // from a huge exponent; each case must give 400.
        SCOPED_TRACE(body);
        try {
            json::parseObject(body);
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 400);
            EXPECT_NE(std::string(e.what()).find("nombre hors limites"), std::string::npos) << e.what();
        }
    }
    // Large finite values are still accepted; 1.7e308 is just under the largest double.
    EXPECT_EQ(json::parseObject(R"({"value": 1.7e308})").at("value"), 1.7e308);
}

TEST(Csv, CellsThatCouldBeFormulasAreNeutralised) {
    // A leading '=', '+', '-', '@', tab or CR gets a quote prefix, so a spreadsheet reads the cell
    // as text.
    for (std::string c : {"=1+1", "+33", "-2", "@SUM(A1)", "\tx", "\rx"}) EXPECT_EQ(csv::neutralise(c), "'" + c) << c;
    // An '=' that is not first, and an empty cell, are left alone.
    for (std::string c : {"Dupont", "", "1 250", "a=b"}) EXPECT_EQ(csv::neutralise(c), c);
    csv::Writer w;
    w.row({"Nom", "Note; finale", "=HYPERLINK(\"x\")"});
    // The text opens with a three-byte prefix and separates cells with ';'. A cell holding ';' or
    // quotes is quoted, with its inner quotes doubled; neutralising comes before quoting, and the
    // row ends in CRLF.
    EXPECT_EQ(w.text(), "\xEF\xBB\xBFNom;\"Note; finale\";\"'=HYPERLINK(\"\"x\"\")\"\r\n");
}

TEST(Csv, FileNamesKeepLettersDigitsAndDashes) {
    // fileSlug lowercases, folds accents to plain letters and turns each run of other characters
    // into one dash, with no dash left at either end; when nothing is left it gives "document".
    EXPECT_EQ(csv::fileSlug("6e  A"), "6e-a");
    EXPECT_EQ(csv::fileSlug("CM1/CM2"), "cm1-cm2");
    EXPECT_EQ(csv::fileSlug("Tle D:E"), "tle-d-e");
    EXPECT_EQ(csv::fileSlug("Collège Élite"), "college-elite");
    // Dots and slashes vanish, so no path step survives in the name.
    EXPECT_EQ(csv::fileSlug("../../etc"), "etc");
    EXPECT_EQ(csv::fileSlug("///"), "document");
}

TEST(Roles, GroupsLabelsAndCodes) {
    using namespace access;
    // Roles are bit flags and each group is a mask, so & tests membership.
    EXPECT_TRUE(FeeDeskRoles & Cashier);
    EXPECT_FALSE(StaffRoles & Cashier);
    EXPECT_FALSE(StaffRoles & Teacher);
    EXPECT_TRUE(SessionFollowUpRoles & Prefect);
    EXPECT_FALSE(FinanceRoles & Secretary);
    // codes lists the codes of the set bits; here DIRECTOR comes first although TEACHER was
    // combined first.
    EXPECT_EQ(codes(roleFromCode("ROLE_TEACHER") | roleFromCode("ROLE_DIRECTOR")),
              (std::vector<std::string>{"ROLE_DIRECTOR", "ROLE_TEACHER"}));
    EXPECT_EQ(labels(Dean | Prefect), (std::vector<std::string>{"Censeur", "Surveillant général"}));
    // An unknown code maps to the empty mask, 0.
    EXPECT_EQ(roleFromCode("ROLE_UNKNOWN"), 0u);
}

TEST(Time, TodayIsTheSchoolsLocalDate) {
    // 2026-03-01 23:30 UTC is already 2 March in Porto-Novo (UTC+1), still 1 March in Abidjan.
    std::int64_t t = 1772407800;
    EXPECT_EQ(timeutil::localDate("Africa/Porto-Novo", t), "2026-03-02");
    EXPECT_EQ(timeutil::localDate("Africa/Abidjan", t), "2026-03-01");
    EXPECT_EQ(timeutil::localDate("../../etc/passwd", t), "2026-03-02");  // refused name: default zone
    // The offset is in seconds, so 7200 is two hours.
    EXPECT_EQ(timeutil::utcOffset("Europe/Paris", 1784000000), 7200);    // summer time (July 2026)
}

TEST(Uploads, AcceptedTypesAreRecognisedByContent) {
    // sniff reads the leading bytes and returns one of five accepted media types, or "" for
    // anything else.
    EXPECT_EQ(uploads::sniff("%PDF-1.7 ..."), "application/pdf");
    EXPECT_EQ(uploads::sniff("\xFF\xD8\xFF\xE0...."), "image/jpeg");
    EXPECT_EQ(uploads::sniff(std::string("\x89PNG\r\n\x1A\n....", 12)), "image/png");
    EXPECT_EQ(uploads::sniff("GIF89a..."), "image/gif");
    EXPECT_EQ(uploads::sniff("RIFF\x10\x00\x00\x00WEBPVP8 "), "");  // embedded NUL stops the literal
    EXPECT_EQ(uploads::sniff(std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)), "image/webp");
    // Markup, an executable header, empty input and a cut-short PDF signature all give "".
    for (std::string bad : {"<svg onload=x>", "<html>", "MZ\x90", "", "%PD"}) EXPECT_EQ(uploads::sniff(bad), "") << bad;
}

TEST(Notifications, LinksMustBeApplicationPaths) {
    // Only links that start with a single '/' and hold no space count as application paths.
    for (std::string ok : {"/dashboard", "/inscriptions/12", "/caisse/scolarites?x=1"}) EXPECT_TRUE(core::isApplicationPath(ok));
    // Absolute URLs, protocol-relative links, script schemes, a backslash after the slash, empty
    // and relative links and a space are all refused.
    for (std::string bad : {"https://evil.example", "//evil.example", "javascript:alert(1)", "/\\evil", "", "dashboard", "/a b"})
        EXPECT_FALSE(core::isApplicationPath(bad)) << bad;
}

TEST(Paging, AnswerShape) {
    // Page holds the page number first, then the page size.
    paging::Page p{2, 10};
    // totalPages is 21 / 10 rounded up, 3. With zero items it is 0, and the offset of page 2 with
    // size 10 is (2 - 1) × 10 = 10.
    auto a = paging::answer(json::array{1, 2}, 21, p);
    EXPECT_EQ(a["view"].at("currentPage"), 2);
    EXPECT_EQ(a["view"].at("totalPages"), 3);
    EXPECT_EQ(a["view"].at("totalItems"), 21);
    EXPECT_EQ(paging::answer({}, 0, p)["view"].at("totalPages"), 0);
    EXPECT_EQ(p.offset(), 10);
}

TEST(Uploads, MultipartFormsAreSplitIntoParts) {
    http::Request req;
    // In the body each boundary line is this parameter with two more leading dashes, and the last
    // one also ends with two dashes.
    req.headers.push_back({"content-type", "multipart/form-data; boundary=----b0undary"});
    req.body = "------b0undary\r\nContent-Disposition: form-data; name=\"label\"\r\n\r\nFacture été\r\n"
               "------b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../../f.pdf\"\r\n"
               "Content-Type: application/pdf\r\n\r\n%PDF-1.4\r\nbinary\r\n------b0undary--\r\n";
    // Each part keeps the name and filename from its headers, and the bytes between the blank line
    // and the CRLF before the next boundary.
    auto parts = uploads::parseMultipart(req);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "label");
    EXPECT_EQ(parts[0].data, "Facture été");
    EXPECT_EQ(parts[1].filename, "../../f.pdf");  // kept for display only; never used as a path
    // CRLFs inside the data are kept; only the one right before the boundary is removed.
    EXPECT_EQ(parts[1].data, "%PDF-1.4\r\nbinary");
    EXPECT_EQ(uploads::sniff(parts[1].data), "application/pdf");
    req.body = "------b0undary\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nno end";
    // A body with no closing boundary throws ApiError, and so does a request that is not
    // multipart.
    EXPECT_THROW(uploads::parseMultipart(req), ApiError);
    req.headers = {{"content-type", "application/json"}};
    EXPECT_THROW(uploads::parseMultipart(req), ApiError);
    // Field names, file names and typed values are texts; only a file's bytes may be anything.
    req.headers = {{"content-type", "multipart/form-data; boundary=b"}};
    auto form = [](const std::string& disposition, const std::string& data) {
        return "--b\r\nContent-Disposition: form-data; " + disposition + "\r\n\r\n" + data + "\r\n--b--\r\n";
    };
    // A file part's bytes pass unchecked, even invalid UTF-8 and a NUL.
    req.body = form("name=\"file\"; filename=\"cv.pdf\"", std::string("%PDF-\xFF\x00\x01", 8));
    EXPECT_EQ(uploads::parseMultipart(req).at(0).data, std::string("%PDF-\xFF\x00\x01", 8));
    // Parameters in any order: "filename" is not "name".
    req.body = form("filename=\"cv.pdf\"; name=\"file\"", "%PDF-");
    EXPECT_EQ(uploads::parseMultipart(req).at(0).name, "file");
    EXPECT_EQ(uploads::parseMultipart(req).at(0).filename, "cv.pdf");
    // Invalid UTF-8 or a NUL in a text value, a file name or a field name must give 400.
    for (auto body : {form("name=\"lastname\"", "Dupont\xFF"), form("name=\"lastname\"", std::string("a\0b", 3)),
                      form("name=\"file\"; filename=\"cv\xFF.pdf\"", "%PDF-"), form("name=\"na\xFFme\"", "x")}) {
        req.body = body;
        try {
            uploads::parseMultipart(req);
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 400);
        }
    }
}
