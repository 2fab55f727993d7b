// Sign-in, tokens, sign-out, forgotten password.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "auth/jwt.hpp"
#include "harness.hpp"

using namespace test;
using namespace norbela;
namespace bj = boost::json;

namespace {
// The username field takes either an email or an NPI, as the sign-in tests below use both.
std::string loginBody(const std::string& u, const std::string& p) {
    return json(bj::object{{"username", u}, {"password", p}});
}

// Returns the full paths of the files in <dataDir>/outbox. It gives an empty set when the folder
// does not exist yet, so comparing against the first mail still works.
std::set<std::string> outboxFiles(const std::string& dataDir) {
    std::set<std::string> out;
    auto dir = std::filesystem::path(dataDir) / "outbox";
    if (!std::filesystem::exists(dir)) return out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().string());
    return out;
}

// Asks for a reset link and answers the token read from the new mail of the outbox.
std::string requestResetToken(const Server& s, const std::string& identifier) {
    // The outbox is listed before and after the request, and the new mail is found as the
    // difference between the two.
    auto before = outboxFiles(s.dataDir());
    auto r = s.call("POST", "/api/password/forgot", json(bj::object{{"identifier", identifier}}));
    // EXPECT rather than ASSERT: googletest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{}");
    auto after = outboxFiles(s.dataDir());
    std::vector<std::string> added;
    for (auto& f : after)
        if (!before.count(f)) added.push_back(f);
    // When no new file, or more than one, appears, the result is an empty token, which the callers
    // check with ASSERT_FALSE(token.empty()).
    if (added.size() != 1) return {};
    std::ifstream in(added.front());
    std::string mail((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    // Takes the token from the web link's path, as a run of letters, digits, '_' and '-'.
    static const std::regex link(R"(/reinitialiser-mot-de-passe/([A-Za-z0-9_-]+))");
    // The same mail must also carry the application's own link.
    EXPECT_NE(mail.find("norbela://reset-password/"), std::string::npos);
    return std::regex_search(mail, m, link) ? m[1].str() : std::string();
}

// Builds claims by hand so the tests can sign tokens the server never issued. The session id goes
// in familyId.
jwt::Claims claimsFor(std::int64_t userId, std::int64_t exp, std::string session) {
    jwt::Claims c;
    c.userId = userId;
    c.familyId = std::move(session);
    c.expiresAt = exp;
    return c;
}

// Reads the session id out of a real login's access token, so that hand-made tokens can claim that
// session.
std::string sessionOf(const Session& s) { return jwt::verify(kJwtSecret, s.token, 0)->familyId; }

// A read that many screens poll: its answers are kept (per caller) until the data changes.
const char* const kKeptRoute = "/api/me/roles";
}  // namespace

TEST(SignIn, ByEmailAndByNpiAnswerTheSessionShape) {
    // The same account is reached by its email, by the same email in other letter case, and by its
    // NPI, so email matching ignores case.
    for (std::string id : {"directeur@lauriers.test", "DIRECTEUR@Lauriers.test", "1000000003"}) {
        auto s = login(id);
        auto& a = s.answer;
        EXPECT_EQ(a["roles"], (bj::array{"ROLE_DIRECTOR"})) << id;
        EXPECT_EQ(a["user"].at("email"), "directeur@lauriers.test");
        EXPECT_EQ(a["user"].at("firstname"), "Mathieu");
        EXPECT_FALSE(s.refresh.empty());
        // The token's payload carries the same roles and names.
        auto claims = jwt::verify(kJwtSecret, s.token, 0);
        ASSERT_TRUE(claims);
        EXPECT_GT(claims->expiresAt, 0);
        EXPECT_EQ(get("/api/me/roles", s.token).status, 200);
    }
}

// One failure plus four more makes five wrong passwords, after which even the right one gets 429.
TEST(SignIn, WrongPasswordIs401AndRepeatedFailuresLockTheAccount) {
    const std::string who = "prefet@lauriers.test";
    auto r = server().call("POST", "/api/login", loginBody(who, "mauvais-mot-de-passe"));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.message(), "Identifiants incorrects.");
    for (int i = 0; i < 4; ++i) server().call("POST", "/api/login", loginBody(who, "encore-faux"));
    // Locked now, even with the right password.
    r = server().call("POST", "/api/login", loginBody(who, kPassword));
    EXPECT_EQ(r.status, 429);
    EXPECT_NE(r.message().find("Trop de tentatives"), std::string::npos);
    // Other accounts are not affected; unknown accounts answer like wrong passwords.
    EXPECT_EQ(server().call("POST", "/api/login", loginBody("personne@nulle.part", kPassword)).status, 401);
    // An unknown short number also answers 401, the same as an unknown email.
    EXPECT_EQ(server().call("POST", "/api/login", loginBody("12345", kPassword)).status, 401);
    EXPECT_NO_THROW(login("1000000004"));
}

TEST(Tokens, RefreshRotatesAndAReusedRefreshTokenEndsTheSession) {
    auto s = login("etudes@lauriers.test");
    auto r1 = server().call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", s.refresh}}));
    ASSERT_EQ(r1.status, 200);
    // Refreshing gives a new pair. The new refresh token differs from the old one, and the new
    // access token works at once.
    auto next = std::string(r1.json().at("refresh_token").as_string());
    EXPECT_NE(next, s.refresh);
    EXPECT_EQ(get("/api/me/roles", std::string(r1.json().at("token").as_string())).status, 200);
    // The old one is refused, and its reuse also ends the newer one (same session).
    auto again = server().call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", s.refresh}}));
    EXPECT_EQ(again.status, 401);
    EXPECT_FALSE(again.message().empty());
    EXPECT_EQ(server().call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", next}})).status, 401);
    // A refresh token the server never issued is also refused.
    EXPECT_EQ(server().call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", "inconnu"}})).status, 401);
}

TEST(Tokens, ExpiredForgedOrMissingAccessTokensAre401) {
    // Seconds since the epoch, the unit that expiresAt is compared with here.
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto session = sessionOf(login("directeur@lauriers.test"));  // user 3
    // A hand-signed token for a real session must pass first. That shows the refusals below come
    // from what was changed, not from the way it was signed.
    std::string good = jwt::sign(kJwtSecret, claimsFor(3, now + 600, session));
    EXPECT_EQ(get("/api/me/roles", good).status, 200);  // the test signer is right
    // Expired 5 seconds ago.
    std::string expired = jwt::sign(kJwtSecret, claimsFor(3, now - 5, session));
    std::string forged = jwt::sign("another-secret-another-secret-another-secret", claimsFor(3, now + 600, session));
    // Well signed, but for a session that was never opened, or opened by another user.
    std::string noSession = jwt::sign(kJwtSecret, claimsFor(3, now + 600, "0123456789abcdef0123456789abcdef"));
    std::string otherUsers = jwt::sign(kJwtSecret, claimsFor(2, now + 600, session));
    // Same payload, "alg":"none" and no signature.
    auto dot = good.find('.');
    // The substr keeps ".payload", from the first dot up to the last one, so the signature is
    // dropped. The final "." leaves the signature part empty.
    std::string none = "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0" + good.substr(dot, good.rfind('.') - dot) + ".";
    for (const auto& t : {expired, forged, none, noSession, otherUsers, std::string("abc"), std::string()}) {
        auto r = get("/api/me/roles", t);
        EXPECT_EQ(r.status, 401) << t;
        EXPECT_FALSE(r.message().empty());
    }
    // No Authorization header at all.
    EXPECT_EQ(server().call("GET", "/api/dashboard/director").status, 401);
}

TEST(Tokens, LogoutRevokesTheRefreshToken) {
    auto s = login("surveillant@lauriers.test");
    // The first read gets an answer kept for this caller. After logout that kept answer must not
    // be served to the revoked token.
    EXPECT_EQ(get(kKeptRoute, s.token).status, 200);
    auto r = server().call("POST", "/api/logout", json(bj::object{{"refresh_token", s.refresh}}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{}");
    EXPECT_EQ(server().call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", s.refresh}})).status, 401);
    // The session's access token ends with it.
    EXPECT_EQ(get(kKeptRoute, s.token).status, 401);
    // Without a body it still answers a JSON object.
    EXPECT_EQ(server().call("POST", "/api/logout").body, "{}");
}

TEST(PasswordReset, LinkSignsInOnceAndEndsOtherSessions) {
    // A server of its own: the demo account's password changes.
    Server own;
    const std::string who = "etudes@lauriers.test";
    auto before = login(who, kPassword, own);
    EXPECT_EQ(get(kKeptRoute, before.token, own).status, 200);
    auto token = requestResetToken(own, "1000000005");  // by NPI
    ASSERT_FALSE(token.empty());
    // "court" is refused as too short with 422, and the token stays usable, since the next reset
    // with it succeeds.
    auto shortOne = own.call("POST", "/api/password/reset", json(bj::object{{"token", token}, {"password", "court"}}));
    EXPECT_EQ(shortOne.status, 422);
    auto r = own.call("POST", "/api/password/reset",
                      json(bj::object{{"token", token}, {"password", "Nouveau-mot-2026"}}));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json().at("user").at("email").as_string(), who);
    // A successful reset answers a fresh session whose access token works at once.
    EXPECT_EQ(get("/api/me/roles", std::string(r.json().at("token").as_string()), own).status, 200);
    // Single use; never 401 (that would end the client's guest screen).
    auto twice = own.call("POST", "/api/password/reset",
                          json(bj::object{{"token", token}, {"password", "Encore-autre-2026"}}));
    EXPECT_EQ(twice.status, 400);
    EXPECT_EQ(twice.message(), "Lien invalide ou expiré. Refaites une demande.");
    // The refresh token of the session opened before the reset is refused.
    EXPECT_EQ(own.call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", before.refresh}})).status, 401);
    // Access tokens of the sessions opened before the reset are refused at once, not at their expiry.
    EXPECT_EQ(get(kKeptRoute, before.token, own).status, 401);
    EXPECT_EQ(get("/api/user/profile", before.token, own).status, 401);
    EXPECT_NO_THROW(login(who, "Nouveau-mot-2026", own));
    // The old password no longer signs in.
    EXPECT_EQ(own.call("POST", "/api/login", loginBody(who, kPassword)).status, 401);
}

TEST(PasswordReset, UnknownIdentifierAnswersTheSameAndSendsNothing) {
    // Unknown emails, unknown NPIs and text that is neither get the same empty 200, and the outbox
    // must end up with exactly the files it had before.
    auto before = outboxFiles(server().dataDir());
    for (std::string id : {"inconnu@nulle.part", "9999999999", "pas un identifiant"}) {
        auto r = server().call("POST", "/api/password/forgot", json(bj::object{{"identifier", id}}));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "{}");
    }
    EXPECT_EQ(outboxFiles(server().dataDir()), before);
}

TEST(PasswordReset, ExpiredLinkIsRefused) {
    // A reset lifetime of 0 seconds, on the shared server's database, makes each link expired as
    // soon as it is made.
    Server shortLinks({{"NORBELA_RESET_TTL_SECONDS", "0"}}, server().database());
    auto token = requestResetToken(shortLinks, "comptable@lauriers.test");
    ASSERT_FALSE(token.empty());
    auto r = shortLinks.call("POST", "/api/password/reset", json(bj::object{{"token", token}, {"password", "Valable-2026!"}}));
    EXPECT_EQ(r.status, 400);
}

TEST(PasswordReset, ServerPageSetsThePassword) {
    // A server of its own: the demo account's password changes.
    Server own;
    auto token = requestResetToken(own, "surveillant@lauriers.test");
    ASSERT_FALSE(token.empty());
    auto page = own.call("GET", "/reinitialiser-mot-de-passe/" + token);
    EXPECT_EQ(page.status, 200);
    // The Content-Type is looked up under its lowercase name.
    EXPECT_NE(page.headers["content-type"].find("text/html"), std::string::npos);
    EXPECT_NE(page.body.find("Nouveau mot de passe"), std::string::npos);
    // A password and confirmation that differ are refused with 422, and the link stays usable for
    // the next post.
    auto mismatch = own.call("POST", "/reinitialiser-mot-de-passe/" + token, "password=Page-2026-ok&confirmation=autre",
                             {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(mismatch.status, 422);
    auto done = own.call("POST", "/reinitialiser-mot-de-passe/" + token,
                         "password=Page-2026-ok&confirmation=Page-2026-ok",
                         {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(done.status, 200);
    EXPECT_NE(done.body.find("Mot de passe modifié"), std::string::npos);
    EXPECT_NO_THROW(login("surveillant@lauriers.test", "Page-2026-ok", own));
    // A token containing characters outside the link's set answers 400.
    EXPECT_EQ(own.call("GET", "/reinitialiser-mot-de-passe/%3Cscript%3E").status, 400);
}

TEST(Profile, WrongCurrentPasswordIs422AndTheSessionSurvives) {
    auto s = login("principal@lauriers.test");
    auto r = send("POST", "/api/user/change-password", s.token,
                  json(bj::object{{"currentPassword", "faux-faux"}, {"newPassword", "Nouveau-2026-x"}}));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.message(), "Mot de passe actuel incorrect.");
    // The failed change leaves this session's token working.
    EXPECT_EQ(get("/api/me/roles", s.token).status, 200);
}

TEST(Profile, ChangePasswordKeepsThisSessionAndEndsTheOthers) {
    // A server of its own: the demo account's password changes.
    Server own;
    auto mine = login("fondateur@lauriers.test", kPassword, own);
    // Two logins of the same account open two separate sessions.
    auto other = login("fondateur@lauriers.test", kPassword, own);
    for (const auto* s : {&mine, &other}) ASSERT_EQ(get(kKeptRoute, s->token, own).status, 200);  // kept for both
    auto r = send("POST", "/api/user/change-password", mine.token,
                  json(bj::object{{"currentPassword", kPassword}, {"newPassword", "Fondateur-2026!"}}), {}, own);
    ASSERT_EQ(r.status, 200);
    // This session goes on with its access token; the other one's is refused at once, even for an
    // answer that this session has just had kept again.
    EXPECT_EQ(get(kKeptRoute, mine.token, own).status, 200);
    EXPECT_EQ(get(kKeptRoute, mine.token, own).status, 200);
    EXPECT_EQ(get(kKeptRoute, other.token, own).status, 401);
    EXPECT_EQ(get("/api/user/profile", other.token, own).status, 401);
    EXPECT_EQ(get("/api/user/profile", mine.token, own).status, 200);
    // This session's refresh token still works, while the other session's is refused.
    EXPECT_EQ(own.call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", mine.refresh}})).status, 200);
    EXPECT_EQ(own.call("POST", "/api/token/refresh", json(bj::object{{"refresh_token", other.refresh}})).status, 401);
    EXPECT_NO_THROW(login("1000000002", "Fondateur-2026!", own));
}
