// Routing, target parsing, access tokens and kept answers.
#include <gtest/gtest.h>

#include "common/crypto.hpp"
#include "auth/jwt.hpp"
#include "http/answer_cache.hpp"
#include "http/router.hpp"

using namespace norbela;

// Registers three routes, each with its access rule. find returns the matched route and its
// decoded parameters; when only the method is wrong, it returns no route but lists the methods
// that the path accepts.
TEST(Router, MatchesParametersAndReportsAllowedMethods) {
    http::Router r;
    auto h = [](http::Context&) { return http::okEmpty(); };
    r.post("/api/notifications/read-all", http::signedIn(), h);
    r.patch("/api/notifications/{id}", http::signedIn(), h);
    r.get("/api/schools/{schoolId}/classrooms", http::schoolRoles("schoolId", access::AnyMember), h);
    EXPECT_EQ(r.find("POST", "/api/notifications/read-all").route->pattern, "/api/notifications/read-all");
    auto m = r.find("PATCH", "/api/notifications/42");
    ASSERT_TRUE(m.route);
    EXPECT_EQ(m.params["id"], "42");
    auto wrong = r.find("GET", "/api/notifications/42");
    EXPECT_FALSE(wrong.route);
    // The path matches the PATCH pattern but not the GET method, so allowed names PATCH alone.
    EXPECT_EQ(wrong.allowed, std::vector<std::string>{"PATCH"});
    // A parameter is percent-decoded after matching, so %C3%A9 becomes é.
    EXPECT_EQ(r.find("GET", "/api/schools/caf%C3%A9/classrooms").params["schoolId"], "café");
    // %2F decodes to '/', which a parameter may not hold. An empty segment or an invalid escape
    // also matches nothing.
    EXPECT_FALSE(r.find("GET", "/api/schools/a%2Fb/classrooms").route);  // no slash inside a parameter
    EXPECT_FALSE(r.find("GET", "/api/schools//classrooms").route);
    EXPECT_FALSE(r.find("GET", "/api/schools/%zz/classrooms").route);
    // table lists routes in registration order, each as "METHOD pattern".
    EXPECT_EQ(r.table(), (std::vector<std::string>{"POST /api/notifications/read-all", "PATCH /api/notifications/{id}",
                                                   "GET /api/schools/{schoolId}/classrooms"}));
}

TEST(Target, SplitsPathAndDecodesQuery) {
    std::string path;
    std::vector<std::pair<std::string, std::string>> q;
    // In a query, both '+' and %20 decode to a space. A key with no '=', like "flag", is still
    // kept as a pair.
    ASSERT_TRUE(http::parseTarget("/api/x?search=a%20b+c&limit=5&flag", path, q));
    EXPECT_EQ(path, "/api/x");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].second, "a b c");
    EXPECT_EQ(q[2].first, "flag");
    q.clear();
    // A single bad escape fails the whole target, and so does an absolute URL instead of a path.
    EXPECT_FALSE(http::parseTarget("/api/x?limit=%G1", path, q));
    EXPECT_FALSE(http::parseTarget("/api/x?limit=%", path, q));
    EXPECT_FALSE(http::parseTarget("http://host/api", path, q));
    std::string out;
    EXPECT_FALSE(http::percentDecode("a%00b", out, false));
    // Decoded texts must be UTF-8: handlers store and search them as such.
    EXPECT_TRUE(http::percentDecode("%C3%A9t%C3%A9", out, false));
    EXPECT_EQ(out, "été");
    // These are an invalid byte, a truncated sequence, an overlong encoding of '/', a surrogate
    // and a raw Windows-1252 byte.
    for (const char* bad : {"%FF", "%C3", "%C0%AF", "%ED%A0%80", "caf\xE9"}) EXPECT_FALSE(http::percentDecode(bad, out, false)) << bad;
    // The UTF-8 rule applies to query values and to query keys alike.
    EXPECT_FALSE(http::parseTarget("/api/x?search=%FF", path, q));
    EXPECT_FALSE(http::parseTarget("/api/x?%FF=1", path, q));
}

// The token expires at 2000. Verifying at 1999 succeeds and at 2000 fails, so a token is valid
// only strictly before expiresAt.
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
    // XOR with 1 changes one character five places after the first dot. The signature then no
    // longer matches the content.
    tampered[tampered.find('.') + 5] ^= 1;
    EXPECT_FALSE(jwt::verify("k-0123456789-0123456789-0123456789", tampered, 1000));
    // Inputs that do not split into exactly three dot-separated parts are refused.
    EXPECT_FALSE(jwt::verify("k", "a.b", 0));
    EXPECT_FALSE(jwt::verify("k", "a.b.c.d", 0));
}

TEST(Passwords, Argon2idHashesVerify) {
    crypto::init();
    crypto::setFastPasswordHashing(true);
    auto h = crypto::hashPassword("Mot-de-passe-été");
    EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(crypto::verifyPassword(h, "Mot-de-passe-été"));
    // The comparison is case-sensitive: changing only the first letter fails.
    EXPECT_FALSE(crypto::verifyPassword(h, "mot-de-passe-été"));
    EXPECT_NE(crypto::hashPassword("x"), crypto::hashPassword("x"));  // salted
}

// An entry is stored under a key with a stamp and an expiry. A lookup hits only when the key and
// stamp match and the time is before the expiry.
TEST(AnswerCache, KeepsAnAnswerOnlyUnderTheStampItWasBuiltFrom) {
    using Clock = http::AnswerCache::Clock;
    http::AnswerCache cache(1 << 20);
    auto now = Clock::now();
    auto later = now + std::chrono::seconds(60);
    http::Response answer;
    answer.body = R"({"roles":["ROLE_DIRECTOR"]})";
    answer.set("X-Test", "1");

    cache.store("7 /api/me/roles", 5, later, answer);
    auto hit = cache.find("7 /api/me/roles", 5, now);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, answer.body);
    EXPECT_EQ(hit->headers.size(), 1u);
    EXPECT_FALSE(cache.find("8 /api/me/roles", 5, now));                          // another caller
    // Looking up at exactly the expiry time misses, so expiry is exclusive.
    EXPECT_FALSE(cache.find("7 /api/me/roles", 5, later));                        // expired
    cache.store("7 /api/me/roles", 5, later, answer);
    // A lookup with a newer stamp (6) misses and also empties the whole cache, as bytes() shows.
    EXPECT_FALSE(cache.find("7 /api/me/roles", 6, now));                          // the data moved
    EXPECT_EQ(cache.bytes(), 0u);                                                 // and everything went
    // After the cache has seen stamp 6, an answer stored under stamp 5 is still not served for 6.
    cache.store("7 /api/me/roles", 5, later, answer);                             // built before the move
    EXPECT_FALSE(cache.find("7 /api/me/roles", 6, now));
}

TEST(AnswerCache, StaysWithinItsSizeDroppingTheOldestFirst) {
    using Clock = http::AnswerCache::Clock;
    // Ten 900-byte bodies make at least 9000 bytes against a 4000-byte budget. The oldest entries
    // are evicted, so k0 is gone and k9 remains.
    http::AnswerCache cache(4000);
    auto later = Clock::now() + std::chrono::seconds(60);
    http::Response answer;
    answer.body = std::string(900, 'x');
    for (int i = 0; i < 10; ++i) cache.store("k" + std::to_string(i), 1, later, answer);
    EXPECT_LE(cache.bytes(), 4000u);
    EXPECT_FALSE(cache.find("k0", 1, Clock::now()));
    EXPECT_TRUE(cache.find("k9", 1, Clock::now()));
    // Storing the same key again replaces it without growing.
    for (int i = 0; i < 100; ++i) cache.store("k9", 1, later, answer);
    EXPECT_LE(cache.bytes(), 4000u);
    http::Response huge;
    huge.body = std::string(3000, 'y');  // most of the room: never kept
    // A body of 3000 bytes is refused outright rather than evicting the other entries to make
    // room.
    cache.store("huge", 1, later, huge);
    EXPECT_FALSE(cache.find("huge", 1, Clock::now()));

    // A capacity of 0 keeps nothing.
    http::AnswerCache off(0);
    off.store("k", 1, later, answer);
    EXPECT_FALSE(off.find("k", 1, Clock::now()));
}
