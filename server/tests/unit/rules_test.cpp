// Pure rules: money, CSV cells, file names, roles, time zones, file sniffing, links, paging.
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "common/paging.hpp"
#include "common/time.hpp"
#include "common/uploads.hpp"
#include "core/access.hpp"
#include "core/notifications.hpp"
#include "docs/csv.hpp"

using namespace norbela;

TEST(Money, FrenchGroupingWithNarrowNoBreakSpace) {
    const std::string nb = "\u202F";
    EXPECT_EQ(money::fcfa(0), "0 FCFA");
    EXPECT_EQ(money::fcfa(999), "999 FCFA");
    EXPECT_EQ(money::fcfa(1000), "1" + nb + "000 FCFA");
    EXPECT_EQ(money::fcfa(1250000), "1" + nb + "250" + nb + "000 FCFA");
    EXPECT_EQ(money::francs(-25000), "-25" + nb + "000 F");
}

TEST(Csv, CellsThatCouldBeFormulasAreNeutralised) {
    for (std::string c : {"=1+1", "+33", "-2", "@SUM(A1)", "\tx", "\rx"}) EXPECT_EQ(csv::neutralise(c), "'" + c) << c;
    for (std::string c : {"Dupont", "", "1 250", "a=b"}) EXPECT_EQ(csv::neutralise(c), c);
    csv::Writer w;
    w.row({"Nom", "Note; finale", "=HYPERLINK(\"x\")"});
    EXPECT_EQ(w.text(), "\xEF\xBB\xBFNom;\"Note; finale\";\"'=HYPERLINK(\"\"x\"\")\"\r\n");
}

TEST(Csv, FileNamesKeepLettersDigitsAndDashes) {
    EXPECT_EQ(csv::fileSlug("6e  A"), "6e-a");
    EXPECT_EQ(csv::fileSlug("CM1/CM2"), "cm1-cm2");
    EXPECT_EQ(csv::fileSlug("Tle D:E"), "tle-d-e");
    EXPECT_EQ(csv::fileSlug("Collège Élite"), "college-elite");
    EXPECT_EQ(csv::fileSlug("../../etc"), "etc");
    EXPECT_EQ(csv::fileSlug("///"), "document");
}

TEST(Roles, GroupsLabelsAndCodes) {
    using namespace access;
    EXPECT_TRUE(FeeDeskRoles & Cashier);
    EXPECT_FALSE(StaffRoles & Cashier);
    EXPECT_FALSE(StaffRoles & Teacher);
    EXPECT_TRUE(SessionFollowUpRoles & Prefect);
    EXPECT_FALSE(FinanceRoles & Secretary);
    EXPECT_EQ(codes(roleFromCode("ROLE_TEACHER") | roleFromCode("ROLE_DIRECTOR")),
              (std::vector<std::string>{"ROLE_DIRECTOR", "ROLE_TEACHER"}));
    EXPECT_EQ(labels(Dean | Prefect), (std::vector<std::string>{"Censeur", "Surveillant général"}));
    EXPECT_EQ(roleFromCode("ROLE_UNKNOWN"), 0u);
}

TEST(Time, TodayIsTheSchoolsLocalDate) {
    // 2026-03-01 23:30 UTC is already 2 March in Porto-Novo (UTC+1), still 1 March in Abidjan.
    std::int64_t t = 1772407800;
    EXPECT_EQ(timeutil::localDate("Africa/Porto-Novo", t), "2026-03-02");
    EXPECT_EQ(timeutil::localDate("Africa/Abidjan", t), "2026-03-01");
    EXPECT_EQ(timeutil::localDate("../../etc/passwd", t), "2026-03-02");  // refused name: default zone
    EXPECT_EQ(timeutil::utcOffset("Europe/Paris", 1784000000), 7200);    // summer time (July 2026)
}

TEST(Uploads, AcceptedTypesAreRecognisedByContent) {
    EXPECT_EQ(uploads::sniff("%PDF-1.7 ..."), "application/pdf");
    EXPECT_EQ(uploads::sniff("\xFF\xD8\xFF\xE0...."), "image/jpeg");
    EXPECT_EQ(uploads::sniff(std::string("\x89PNG\r\n\x1A\n....", 12)), "image/png");
    EXPECT_EQ(uploads::sniff("GIF89a..."), "image/gif");
    EXPECT_EQ(uploads::sniff("RIFF\x10\x00\x00\x00WEBPVP8 "), "");  // embedded NUL stops the literal
    EXPECT_EQ(uploads::sniff(std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)), "image/webp");
    for (std::string bad : {"<svg onload=x>", "<html>", "MZ\x90", "", "%PD"}) EXPECT_EQ(uploads::sniff(bad), "") << bad;
}

TEST(Notifications, LinksMustBeApplicationPaths) {
    for (std::string ok : {"/dashboard", "/inscriptions/12", "/caisse/scolarites?x=1"}) EXPECT_TRUE(core::isApplicationPath(ok));
    for (std::string bad : {"https://evil.example", "//evil.example", "javascript:alert(1)", "/\\evil", "", "dashboard", "/a b"})
        EXPECT_FALSE(core::isApplicationPath(bad)) << bad;
}

TEST(Paging, AnswerShape) {
    paging::Page p{2, 10};
    auto a = paging::answer(json::array{1, 2}, 21, p);
    EXPECT_EQ(a["view"].at("currentPage"), 2);
    EXPECT_EQ(a["view"].at("totalPages"), 3);
    EXPECT_EQ(a["view"].at("totalItems"), 21);
    EXPECT_EQ(paging::answer({}, 0, p)["view"].at("totalPages"), 0);
    EXPECT_EQ(p.offset(), 10);
}

TEST(Uploads, MultipartFormsAreSplitIntoParts) {
    http::Request req;
    req.headers.push_back({"content-type", "multipart/form-data; boundary=----b0undary"});
    req.body = "------b0undary\r\nContent-Disposition: form-data; name=\"label\"\r\n\r\nFacture été\r\n"
               "------b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../../f.pdf\"\r\n"
               "Content-Type: application/pdf\r\n\r\n%PDF-1.4\r\nbinary\r\n------b0undary--\r\n";
    auto parts = uploads::parseMultipart(req);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "label");
    EXPECT_EQ(parts[0].data, "Facture été");
    EXPECT_EQ(parts[1].filename, "../../f.pdf");  // kept for display only; never used as a path
    EXPECT_EQ(parts[1].data, "%PDF-1.4\r\nbinary");
    EXPECT_EQ(uploads::sniff(parts[1].data), "application/pdf");
    req.body = "------b0undary\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nno end";
    EXPECT_THROW(uploads::parseMultipart(req), ApiError);
    req.headers = {{"content-type", "application/json"}};
    EXPECT_THROW(uploads::parseMultipart(req), ApiError);
}
