#include <gtest/gtest.h>

#include <span>

#include "media_type.hpp"
#include "scheme/asset_server.hpp"
#include "scheme/content_security_policy.hpp"
#include "scheme/embedded_asset_table.hpp"

namespace norbela::embedded {
std::span<const norbela::embed::EmbeddedAsset> fixture_assets();
std::span<const norbela::embed::EmbeddedAsset> missing_assets();
}  // namespace norbela::embedded

namespace {

using norbela::scheme::AssetServer;
using norbela::scheme::EmbeddedAssetTable;

EmbeddedAssetTable fixture() { return EmbeddedAssetTable(norbela::embedded::fixture_assets()); }

TEST(EmbeddedAssetTable, holds_every_fixture_file_sorted_and_decompressible) {
  const auto table = fixture();
  ASSERT_EQ(table.size(), 7u);
  // Each path is strictly less than the next one, so the table is sorted and holds no path twice.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table.assets()[i - 1].path, table.assets()[i].path);
  // The stored bytes are compressed; decompress must give back the exact source text.
  EXPECT_EQ(norbela::scheme::decompress(*table.find("/assets/index-abc123.js")), "console.log(\"module\");\n");
  EXPECT_EQ(norbela::scheme::decompress(*table.find("/index.html")), "<!doctype html><title>Accueil</title>");
}

TEST(EmbeddedAssetTable, resolves_in_the_fallback_order) {
  struct Case {
    const char* request;
    const char* served;  // nullptr: 404
  };
  // The order tried is the exact path, then the path plus ".html", then the path plus
  // "/index.html", then "/index.html" for any page. Under /assets/, a path with an extension that
  // is not found gives nothing, while one without an extension still falls back. Outside /assets/,
  // even a path with an extension falls back.
  const Case cases[] = {
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-abc123.js", "/assets/index-abc123.js"},
      {"/aide", "/aide.html"},                                 // path + ".html"
      {"/enseignant", "/enseignant/index.html"},               // path + "/index.html"
      {"/enseignant/", "/enseignant/index.html"},
      {"/enseignant/dashboard", "/index.html"},                // single-page fallback
      {"/caisse/scolarites", "/index.html"},
      {"/reset-password/abc.def", "/index.html"},              // extension outside /assets/
      {"/assets/nope-123.js", nullptr},                        // missing script: 404, never HTML
      {"/assets/style-9.css", nullptr},
      {"/assets/sub/dir/x.png", nullptr},
      {"/assets/no-extension", "/index.html"},
  };
  const auto table = fixture();
  for (const auto& c : cases) {
    // A null result is what the server turns into a 404.
    const auto* asset = table.resolve(c.request);
    if (!c.served) {
      EXPECT_EQ(asset, nullptr) << c.request;
    } else {
      ASSERT_NE(asset, nullptr) << c.request;
      EXPECT_EQ(asset->path, c.served) << c.request;
    }
  }
}

TEST(EmbeddedAssetTable, missing_interface_embeds_a_french_placeholder_page) {
  const EmbeddedAssetTable table(norbela::embedded::missing_assets());
  ASSERT_EQ(table.size(), 1u);
  const auto page = norbela::scheme::decompress(*table.find("/index.html"));
  EXPECT_NE(page.find("L'interface n'a pas été construite"), std::string::npos);
  EXPECT_NE(page.find("lang=\"fr\""), std::string::npos);
}

TEST(RequestPath, strips_query_and_fragment_decodes_and_refuses_tricks) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"app://localhost", "/"},
      {"app://localhost/", "/"},
      {"app://localhost/enseignant/dashboard?x=1#top", "/enseignant/dashboard"},
      {"app://localhost/images/login%20image.webp", "/images/login image.webp"},
      {"app://localhost/%C3%A9l%C3%A8ves", "/\xC3\xA9l\xC3\xA8ves"},
      {"app://localhost/../etc/passwd", std::nullopt},
      {"app://localhost/a/%2e%2e/b", std::nullopt},
      {"app://localhost/a%5cb", std::nullopt},
      {"app://localhost/a%00b", std::nullopt},
      {"app://localhost/a%zz", std::nullopt},
      {"app://localhost/a%2", std::nullopt},
      {"app://localhost.evil/x", std::nullopt},
      {"app://other/x", std::nullopt},
      {"https://localhost/x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(norbela::scheme::request_path(c.uri), c.path) << c.uri;
}

TEST(MediaType, by_extension_case_insensitively) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Extensions match regardless of case. No extension, a name that is only a dot file, and an
  // unknown extension all give application/octet-stream.
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/PaymentsPage-a1b2.js", "text/javascript; charset=utf-8"},
      {"/assets/index-x.CSS", "text/css; charset=utf-8"},
      {"/logo-norbela.svg", "image/svg+xml"},
      {"/logo-norbela.png", "image/png"},
      {"/logo-norbela.jpg", "image/jpeg"},
      {"/images/login-image.webp", "image/webp"},
      {"/favicons/favicon.ico", "image/x-icon"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/favicons/site.webmanifest", "application/manifest+json"},
      {"/data.json", "application/json"},
      {"/fonts/x.woff2", "font/woff2"},
      {"/LICENSE", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
      {"/weird.unknownext", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(norbela::embed::media_type_for(c.path), c.type) << c.path;
}

TEST(AssetServer, answers_with_status_type_and_csp_on_html_only) {
  AssetServer server(fixture(), "default-src 'self'");
  struct Case {
    const char* uri;
    int status;
    const char* type;
    bool csp;
  };
  // A URI refused by request_path is a 400 and a missing asset a 404, both as plain text. Only
  // HTML answers carry the policy.
  const Case cases[] = {
      {"app://localhost/", 200, "text/html; charset=utf-8", true},
      {"app://localhost/enseignant/dashboard", 200, "text/html; charset=utf-8", true},
      {"app://localhost/assets/index-abc123.css", 200, "text/css; charset=utf-8", false},
      {"app://localhost/assets/nope-123.js", 404, "text/plain; charset=utf-8", false},
      {"app://localhost/../x", 400, "text/plain; charset=utf-8", false},
  };
  for (const auto& c : cases) {
    const auto response = server.handle(c.uri);
    EXPECT_EQ(response.status, c.status) << c.uri;
    EXPECT_EQ(response.media_type, c.type) << c.uri;
    bool has_csp = false;
    for (const auto& [name, value] : response.headers)
      if (name == "Content-Security-Policy") has_csp = value == "default-src 'self'";
    EXPECT_EQ(has_csp, c.csp) << c.uri;
  }
  // The single-page fallback serves the decompressed body of the index page.
  EXPECT_EQ(server.handle("app://localhost/enseignant/dashboard").body, "<!doctype html><title>Accueil</title>");
}

TEST(ContentSecurityPolicy, lists_the_directives_in_order_with_server_and_font_hosts) {
  // The first argument is the API origin, which goes into connect-src and img-src. The other two
  // are font hosts, which go into style-src and font-src.
  EXPECT_EQ(norbela::scheme::content_security_policy(
                {"http://127.0.0.1:8765", "https://fonts.googleapis.com", "https://fonts.gstatic.com"}),
            "default-src 'self'; "
            "connect-src 'self' http://127.0.0.1:8765; "
            "script-src 'self'; "
            "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
            "font-src 'self' data: https://fonts.gstatic.com; "
            "img-src 'self' data: blob: http://127.0.0.1:8765");
  // Empty font hosts disappear from style-src and font-src, leaving no stray space.
  EXPECT_EQ(norbela::scheme::content_security_policy({"https://api.norbela.test", "", ""}),
            "default-src 'self'; connect-src 'self' https://api.norbela.test; script-src 'self'; "
            "style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' data: blob: "
            "https://api.norbela.test");
}

TEST(ContentSecurityPolicy, origin_of_a_base_url) {
  // The result keeps scheme, host and port and drops the path and a trailing slash. A scheme other
  // than http or https, an empty host, or text carrying extra directive syntax gives an empty
  // string.
  EXPECT_EQ(norbela::scheme::origin_of("https://ecole.test:8443/api/v1"), "https://ecole.test:8443");
  EXPECT_EQ(norbela::scheme::origin_of("http://127.0.0.1:8765"), "http://127.0.0.1:8765");
  EXPECT_EQ(norbela::scheme::origin_of("http://127.0.0.1:8765/"), "http://127.0.0.1:8765");
  EXPECT_EQ(norbela::scheme::origin_of("ftp://x"), "");
  EXPECT_EQ(norbela::scheme::origin_of("https://"), "");
  EXPECT_EQ(norbela::scheme::origin_of("https://a.test; script-src *"), "");
}

}  // namespace
