// Published desktop releases: the manifest the installed applications check, the packages, and
// the download page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.hpp"

using namespace test;
namespace fs = std::filesystem;

namespace {

// Creates missing folders and truncates in binary, so each call leaves exactly `content` in the
// file.
void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace

TEST(Releases, NothingPublishedIs204AndThePageSaysSo) {
    // Removes any published folder on the shared server, so this test sees nothing regardless of
    // run order.
    fs::remove_all(fs::path(server().dataDir()) / "releases");
    auto manifest = server().call("GET", "/releases/latest.json");
    EXPECT_EQ(manifest.status, 204);
    EXPECT_TRUE(manifest.body.empty());
    auto page = server().call("GET", "/telechargements");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.headers["content-type"].find("text/html"), std::string::npos);
    EXPECT_NE(page.body.find("Aucune version n'est encore publiée."), std::string::npos) << page.body;
}

TEST(Releases, TheManifestThePackagesAndThePageOfThePublishedVersion) {
    const auto folder = fs::path(server().dataDir()) / "releases";
    // 70000 bytes, so the download is a body of some size, compared byte for byte.
    const std::string package(70000, '\x1f');
    // The notes hold a script tag, and the second platform has a javascript: link. Both let the
    // page's escaping and link filtering be checked.
    const std::string manifest =
        R"J({"version":"0.3.0","notes":"Caisse plus rapide.\n<script>alert(1)</script>","pub_date":"2026-03-01T10:00:00Z",)J"
        R"J("platforms":{"linux-x86_64-app":{"url":"https://ecole.example/releases/norbela-0.3.0-linux-x86_64.tar.gz",)J"
        R"J("signature":"s"},"darwin-x86_64-app":{"url":"javascript:alert(1)","signature":"s"}}})J";
    writeFile(folder / "norbela-0.3.0-linux-x86_64.tar.gz", package);
    writeFile(folder / "norbela-0.3.0-linux-x86_64.tar.gz.minisig", "untrusted comment: x\n");
    writeFile(folder / "latest.json", manifest);

    auto latest = server().call("GET", "/releases/latest.json");
    EXPECT_EQ(latest.status, 200);
    // The manifest is served unchanged, cacheable for 300 s.
    EXPECT_EQ(latest.body, manifest);
    EXPECT_EQ(latest.headers["cache-control"], "public, max-age=300");

    auto file = server().call("GET", "/releases/norbela-0.3.0-linux-x86_64.tar.gz");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, package);
    EXPECT_EQ(file.headers["content-type"], "application/gzip");
    EXPECT_EQ(server().call("GET", "/releases/norbela-0.3.0-linux-x86_64.tar.gz.minisig").status, 200);

    // Refused with 404: an encoded "..", a file outside the published names, a hidden name, a
    // suffixed copy, a package of another name and a name containing "..".
    for (const char* refused : {"/releases/..%2fjwt-secret", "/releases/jwt-secret", "/releases/.hidden.tar.gz",
                                "/releases/latest.json.bak", "/releases/nope-1.0.0.tar.gz", "/releases/a..b.tar.gz"})
        EXPECT_EQ(server().call("GET", refused).status, 404) << refused;

    auto page = server().call("GET", "/telechargements");
    EXPECT_EQ(page.status, 200);
    // The page shows the version, the date as day/month/year, the notes with newlines as <br> and
    // "<" escaped, and a link only for the http platform.
    for (const char* shown : {"Version 0.3.0", "Publiée le 01/03/2026.", "Caisse plus rapide.<br>&lt;script&gt;",
                              "href=\"https://ecole.example/releases/norbela-0.3.0-linux-x86_64.tar.gz\">Télécharger pour Linux (x86_64)</a>"})
        EXPECT_NE(page.body.find(shown), std::string::npos) << shown << "\n" << page.body;
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_EQ(page.body.find("javascript:"), std::string::npos);
    // The page's content security policy starts from denying everything.
    EXPECT_NE(page.headers["content-security-policy"].find("default-src 'none'"), std::string::npos);
    // Removes the folder again, so the other test's "nothing published" state is the default.
    fs::remove_all(folder);
}
