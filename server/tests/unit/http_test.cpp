// Routing, target parsing and access tokens.
#include <gtest/gtest.h>

#include "auth/crypto.hpp"
#include "auth/jwt.hpp"
#include "http/router.hpp"

using namespace norbela;

TEST(Router, MatchesParametersAndReportsAllowedMethods) {
    http::Router r;
    auto h = [](http::Context&) { return http::okEmpty(); };
    r.post("/api/notifications/read-all", h);
    r.patch("/api/notifications/{id}", h);
    r.get("/api/schools/{schoolId}/classrooms", h);
    EXPECT_EQ(r.find("POST", "/api/notifications/read-all").route->pattern, "/api/notifications/read-all");
    auto m = r.find("PATCH", "/api/notifications/42");
    ASSERT_TRUE(m.route);
    EXPECT_EQ(m.params["id"], "42");
    auto wrong = r.find("GET", "/api/notifications/42");
    EXPECT_FALSE(wrong.route);
    EXPECT_EQ(wrong.allowed, std::vector<std::string>{"PATCH"});
    EXPECT_EQ(r.find("GET", "/api/schools/caf%C3%A9/classrooms").params["schoolId"], "café");
    EXPECT_FALSE(r.find("GET", "/api/schools/a%2Fb/classrooms").route);  // no slash inside a parameter
    EXPECT_FALSE(r.find("GET", "/api/schools//classrooms").route);
    EXPECT_FALSE(r.find("GET", "/api/schools/%zz/classrooms").route);
    EXPECT_EQ(r.table(), (std::vector<std::string>{"POST /api/notifications/read-all", "PATCH /api/notifications/{id}",
                                                   "GET /api/schools/{schoolId}/classrooms"}));
}

TEST(Target, SplitsPathAndDecodesQuery) {
    std::string path;
    std::vector<std::pair<std::string, std::string>> q;
    ASSERT_TRUE(http::parseTarget("/api/x?search=a%20b+c&limit=5&flag", path, q));
    EXPECT_EQ(path, "/api/x");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].second, "a b c");
    EXPECT_EQ(q[2].first, "flag");
    q.clear();
    EXPECT_FALSE(http::parseTarget("/api/x?limit=%G1", path, q));
    EXPECT_FALSE(http::parseTarget("/api/x?limit=%", path, q));
    EXPECT_FALSE(http::parseTarget("http://host/api", path, q));
    std::string out;
    EXPECT_FALSE(http::percentDecode("a%00b", out, false));
}

TEST(Jwt, SignedTokensVerifyOnlyWithTheKeyAndBeforeExpiry) {
    crypto::init();
    jwt::Claims c;
    c.userId = 7;
    c.familyId = "f";
    c.roles = {"ROLE_DEAN"};
    c.firstname = "Adèle";
    c.expiresAt = 2000;
    auto t = jwt::sign("k-0123456789-0123456789-0123456789", c);
    auto ok = jwt::verify("k-0123456789-0123456789-0123456789", t, 1999);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->userId, 7);
    EXPECT_EQ(ok->familyId, "f");
    EXPECT_FALSE(jwt::verify("k-0123456789-0123456789-0123456789", t, 2000));
    EXPECT_FALSE(jwt::verify("other-key-0123456789-0123456789", t, 1000));
    auto tampered = t;
    tampered[tampered.find('.') + 5] ^= 1;
    EXPECT_FALSE(jwt::verify("k-0123456789-0123456789-0123456789", tampered, 1000));
    EXPECT_FALSE(jwt::verify("k", "a.b", 0));
    EXPECT_FALSE(jwt::verify("k", "a.b.c.d", 0));
}

TEST(Passwords, Argon2idHashesVerify) {
    crypto::init();
    crypto::setFastPasswordHashing(true);
    auto h = crypto::hashPassword("Mot-de-passe-été");
    EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(crypto::verifyPassword(h, "Mot-de-passe-été"));
    EXPECT_FALSE(crypto::verifyPassword(h, "mot-de-passe-été"));
    EXPECT_NE(crypto::hashPassword("x"), crypto::hashPassword("x"));  // salted
}
