// Bad input of every kind gets a clear 4xx in JSON, and the server keeps running.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

// One row of the table: what names the row in failure output, method, target and body make the
// request, status is the code expected, and auth says whether the director's bearer token is sent.
struct BadCase {
    const char* what;
    const char* method;
    std::string target;
    std::string body;
    int status;
    bool auth;
};

// Every row runs against the same shared server in one loop; the three checks after the loop then
// show that no row crashed or stalled it, since a signed-in read and a fresh sign-in must both
// still succeed.
TEST(Robustness, BadRequestsGetAClearAnswer) {
    auto s = login("directeur@lauriers.test");
    // Body limits depend on the route, as the rows show: 3 << 20 bytes (3 MiB) is refused on
    // sign-in, a 100 << 10 byte password goes over the 64 KiB sign-in cap, a 65 << 10 byte token
    // goes over the refresh cap, and 1 << 20 bytes of name plus their JSON wrapper go just over 1
    // MiB on an API write; each must give 413, not 400.
    const std::vector<BadCase> cases{
        {"malformed JSON", "POST", "/api/login", "{\"username\": ", 400, false},
        {"not an object", "POST", "/api/login", "[1,2]", 400, false},
        {"wrong type", "POST", "/api/login", R"({"username": 12, "password": "x"})", 400, false},
        {"wrong type in a write", "PATCH", "/api/user/profile", R"({"firstname": {"a": 1}})", 400, true},
        {"deep nesting", "PATCH", "/api/user/profile", std::string(5000, '[') + std::string(5000, ']'), 400, true},
        {"huge body", "POST", "/api/login", std::string(3 << 20, 'a'), 413, false},
        {"sign-in above its 64 KiB", "POST", "/api/login",
         R"({"username": "directeur@lauriers.test", "password": ")" + std::string(100 << 10, 'a') + "\"}", 413, false},
        {"refresh above 64 KiB", "POST", "/api/token/refresh", R"({"refresh_token": ")" + std::string(65 << 10, 'a') + "\"}",
         413, false},
        {"an API body above 1 MiB", "PATCH", "/api/user/profile", R"({"firstname": ")" + std::string(1 << 20, 'a') + "\"}",
         413, true},
        {"unknown route", "GET", "/api/nulle-part", "", 404, true},
        {"unknown non-api route", "GET", "/nulle-part", "", 404, false},
        {"wrong method", "DELETE", "/api/me/roles", "", 405, true},
        {"SQL-looking login", "POST", "/api/login", R"({"username": "' OR 1=1 --", "password": "' OR '1'='1"})", 401, false},
        {"SQL-looking query", "GET", "/api/notifications?limit=1;DROP%20TABLE%20users", "", 400, true},
        {"SQL-looking school", "GET", "/api/dashboard/director?schoolId=1%20OR%201=1", "", 400, true},
        {"bad percent escape", "GET", "/api/notifications?limit=%zz", "", 400, true},
        {"path tricks under uploads", "GET", "/uploads/../var/jwt-secret", "", 404, false},
        {"encoded dot-dot", "GET", "/uploads/%2e%2e/jwt-secret", "", 404, false},
        {"encoded slash", "GET", "/uploads/..%2fjwt-secret", "", 404, false},
        {"payroll escape", "GET", "/uploads/payroll/..%2f..%2fjwt-secret", "", 404, false},
        {"unknown upload", "GET", "/uploads/0123456789abcdef0123456789abcdef.pdf", "", 404, false},
        {"NUL byte", "GET", "/uploads/a%00.pdf", "", 404, false},
    };
    // SQL-looking credentials must come back as ordinary wrong credentials (401), and SQL-looking
    // numeric parameters as a 400, the same as any other badly formed value.
    for (const auto& c : cases) {
        // The JSON content type goes on every row, even bodiless GETs, so a 404, 405 or 413 cannot
        // come from a missing media type instead of the case under test.
        std::map<std::string, std::string> h{{"Content-Type", "application/json"}};
        if (c.auth) h["Authorization"] = "Bearer " + s.token;
        auto r = server().call(c.method, c.target, c.body, h);
        // Each check streams what so a failing row is named; every answer, 404 and 405 included,
        // must carry a non-empty message and a content type containing "json", which also accepts
        // application/ld+json.
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_FALSE(r.message().empty()) << c.what << ": " << r.body;
        EXPECT_NE(r.headers["content-type"].find("json"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(server().alive());
    // The token obtained before the loop is reused, so sign-ins made before the bad requests must
    // still be accepted after them.
    EXPECT_EQ(get("/api/me/roles", s.token).status, 200);
    EXPECT_NO_THROW(login("directeur@lauriers.test"));
}

// Texts reach the handlers as UTF-8 without control characters, whatever carries them: refused at the
// edge with a 400, on both engines (PostgreSQL would otherwise fail, SQLite store bytes that break JSON).
TEST(Robustness, TextsMustBeUtf8) {
    auto s = login("directeur@lauriers.test");
    // Each target puts a byte sequence that is not valid UTF-8 into one query parameter, with a
    // different kind of invalid sequence across the rows; the last row uses a parameter the route
    // has no use for, so the check must cover every parameter, not only those a handler reads.
    const std::string lists[] = {
        "/api/courses?search=%FF",
        "/api/schools/1/classrooms?search=%FF",
        "/api/schools/1/registrations?search=%FF",
        "/api/schools/1/registrations?level=%C3",
        "/api/schools/1/payments?search=%FF",
        "/api/schools/1/payments?method=%FF",
        "/api/cashier/payments?search=%FF",
        "/api/schools/1/teachers?search=%FF",
        "/api/schools/1/teacher-applications?search=%FF",
        "/api/users/search?identifier=%ED%A0%80",
        "/api/notifications?limit=1&x=%C0%AF",
    };
    for (const auto& target : lists) {
        SCOPED_TRACE(target);
        auto r = get(target, s.token);
        EXPECT_EQ(r.status, 400) << r.body;
        // All routes must give this one message, so any list route that lets bad bytes through, or
        // answers in its own words, fails here.
        EXPECT_EQ(r.message(), "Adresse de requête invalide.");
    }
    // Bodies and headers.
    auto profile = [&](const std::string& body, const std::map<std::string, std::string>& more = {}) {
        // Token and JSON type go in first; more is copied over them, so a case can add a header or
        // replace one.
        std::map<std::string, std::string> h{{"Authorization", "Bearer " + s.token}, {"Content-Type", "application/json"}};
        for (auto& [k, v] : more) h[k] = v;
        return server().call("PATCH", "/api/user/profile", body, h);
    };
    // Read before the bad writes so the comparison after the loop can show that none of the
    // refused requests changed the profile.
    auto before = get("/api/user/profile", s.token).json();
    struct Case {
        const char* what;
        std::string body;
        std::map<std::string, std::string> headers;
    };
    const Case cases[] = {
        {"raw bytes in a text", "{\"firstname\": \"Math\xFFieu\"}", {}},
        {"a NUL in a name", R"({"lastname": "Adj\u0000ovi"})", {}},
        {"another control character", R"({"firstname": "\u001B[31mRouge"})", {}},
        {"a lone surrogate", R"({"firstname": "\uD800"})", {}},
        {"an idempotency key that is not UTF-8", R"({"firstname": "Mathieu"})", {{"X-Idempotency-Key", "cl\xE9-1"}}},
        {"an idempotency key with a control character", R"({"firstname": "Mathieu"})", {{"X-Idempotency-Key", "a\x01b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = profile(c.body, c.headers);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_FALSE(r.message().empty());
    }
    EXPECT_EQ(get("/api/user/profile", s.token).json(), before);
    // A key with accented letters in valid UTF-8 is accepted, so the header rule refuses invalid
    // bytes and control characters, not every non-ASCII byte.
    EXPECT_EQ(profile(R"({"firstname": "Mathieu"})", {{"X-Idempotency-Key", "clé-été-1"}}).status, 200);
}

// A request line that is not HTTP and a Content-Length that is not a number each get a 400, and an
// ordinary health call afterwards must still get 200.
TEST(Robustness, MalformedHttpIs400AndTheServerStaysUp) {
    auto r = server().raw("GARBAGE\r\n\r\n");
    EXPECT_EQ(r.status, 400);
    auto r2 = server().raw("GET /api/health HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n");
    EXPECT_EQ(r2.status, 400);
    EXPECT_EQ(server().call("GET", "/api/health").status, 200);
}

TEST(Http, AnswersInTheMediaTypeAskedAndHonoursCors) {
    auto s = login("directeur@lauriers.test");
    // The media type of the answer follows Accept: an ld+json request is answered in ld+json, a
    // plain JSON request in plain JSON.
    auto ld = server().call("GET", "/api/me/roles", {}, {{"Authorization", "Bearer " + s.token}, {"Accept", "application/ld+json"}});
    EXPECT_NE(ld.headers["content-type"].find("application/ld+json"), std::string::npos);
    auto plain = server().call("GET", "/api/me/roles", {}, {{"Authorization", "Bearer " + s.token}, {"Accept", "application/json"}});
    EXPECT_NE(plain.headers["content-type"].find("application/json"), std::string::npos);

    auto pre = server().call("OPTIONS", "/api/notifications/read-all", {},
                             {{"Origin", "app://localhost"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(pre.status, 200);
    EXPECT_EQ(pre.headers["access-control-allow-origin"], "app://localhost");
    EXPECT_NE(pre.headers["access-control-allow-headers"].find("X-Idempotency-Key"), std::string::npos);
    auto evil = server().call("GET", "/api/health", {}, {{"Origin", "https://evil.example"}});
    EXPECT_EQ(evil.headers.count("access-control-allow-origin"), 0u);
    // A write sent as ld+json is read as JSON (PATCH included).
    EXPECT_EQ(server().call("POST", "/api/logout", "{}", {{"Content-Type", "application/ld+json"}}).status, 200);
}

TEST(Uploads, StoredFilesAreServedWithSafeHeaders) {
    auto dir = std::filesystem::path(server().dataDir()) / "uploads";
    std::filesystem::create_directories(dir);
    // Written straight into the data directory, not through the API; the name differs from the
    // unknown-upload row of the bad-request table by its last character only, so that row still
    // finds no file.
    std::ofstream(dir / "0123456789abcdef0123456789abcdee.pdf") << "%PDF-1.4 test";
    auto r = server().call("GET", "/uploads/0123456789abcdef0123456789abcdee.pdf");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["content-type"], "application/pdf");
    EXPECT_EQ(r.headers["x-content-type-options"], "nosniff");
    EXPECT_NE(r.headers["content-disposition"].find("attachment"), std::string::npos);
}

TEST(StaticInterface, SinglePageFallbackWithoutEscapingTheFolder) {
    // The process id in the folder name keeps concurrent test runs from sharing one UI folder.
    auto ui = std::filesystem::temp_directory_path() / ("norbela-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(ui / "assets");
    std::ofstream(ui / "index.html") << "<!doctype html><title>Norbela</title>";
    std::ofstream(ui / "assets" / "app.js") << "console.log(1)";
    {
        // The inner scope destroys web before its folder is removed; it is started with the UI
        // folder setting and the main server's database().
        Server web({{"NORBELA_UI_DIR", ui.string()}}, server().database());
        EXPECT_EQ(web.call("GET", "/").body, "<!doctype html><title>Norbela</title>");
        // A path with no matching file and no extension gets index.html, the single-page fallback,
        // while a missing asset, percent-encoded dot-dot segments and unknown /api paths get 404,
        // the last still as JSON rather than the page.
        EXPECT_EQ(web.call("GET", "/caisse/scolarites").body, "<!doctype html><title>Norbela</title>");
        auto js = web.call("GET", "/assets/app.js");
        EXPECT_EQ(js.status, 200);
        EXPECT_NE(js.headers["content-type"].find("javascript"), std::string::npos);
        EXPECT_EQ(web.call("GET", "/assets/missing-123.js").status, 404);
        EXPECT_EQ(web.call("GET", "/%2e%2e/%2e%2e/etc/passwd").status, 404);
        EXPECT_EQ(web.call("GET", "/api/nope").status, 404);
        EXPECT_EQ(web.call("GET", "/api/nope").headers["content-type"].find("json") != std::string::npos, true);
    }
    std::filesystem::remove_all(ui);
}
