// Presence control against the real server: the settings' rules, the screens' state machine, the
// rotating code and its verification, and the wall between schools. The server runs on a test clock,
// so that the code's time steps are known; verification is the function the class-session module
// calls when a phone scans, run here on the server's own database.
#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

#include "common/crypto.hpp"
#include "common/sealed.hpp"
#include "harness.hpp"
#include "presence/presence.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Returns the text of a JSON string value; boost::json's as_string throws if the value is not a
// string, so a wrong kind in a reply fails the test rather than comparing as empty.
std::string str(const bj::value& v) { return std::string(v.as_string()); }

// Reads a "YYYY-MM-DDTHH:MM:SSZ" time as Unix seconds; timegm takes the fields as UTC, so the
// machine's time zone does not shift the result.
std::int64_t unixOf(const std::string& iso) {
    std::tm tm{};
    strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    return timegm(&tm);
}
// Does the reverse of unixOf. For example, unixOf(kStart) + 30 gives "2026-12-01T12:00:30Z", which
// at() hands to the server's clock.
std::string isoOf(std::int64_t t) {
    std::time_t tt = t;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A device token as a screen draws it: 64 lower-case hexadecimal characters.
std::string deviceToken(char fill) { return std::string(63, 'a') + fill; }

// Every test starts here. Offsets 0 to 29 therefore fall in the first code step, and offset 30
// opens the next one.
constexpr const char* kStart = "2026-12-01T12:00:00Z";  // on a 30 s step boundary

// All tests in the suite share one server. Each test starts again at kStart with fresh director
// credentials and both school ids.
class Presence : public ::testing::Test {
protected:
    // Crypto is set up before any server or sealing call. The shared server runs with
    // NORBELA_ANSWER_CACHE_MB at "0"; kept answers are tested on a separate server in
    // KeptPollAnswersFollowTheStepTheScreenAndAWithdrawal.
    static void SetUpTestSuite() {
        norbela::crypto::init();
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, kStart);
    }
    // Nulls the pointer after deleting it, so nothing keeps a dangling server.
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    // Every helper reaches the server through this pointer. The kept-answers test points it at
    // another server for its own duration.
    static Server* clocked;

    // The clock goes back to kStart because earlier tests may have moved it with at().
    void SetUp() override {
        now = unixOf(kStart);
        clocked->setClock(kStart);
        director = login("directeur@lauriers.test", kPassword, *clocked).token;
        auto d = get("/api/dashboard/director", director, *clocked).json();
        // Any school not named "Collège Horizon" is stored as lauriers, so the dashboard is
        // expected to list exactly these two schools.
        for (const auto& s : d.at("availableSchools").as_array())
            (str(s.at("name")) == "Collège Horizon" ? horizon : lauriers) = str(s.at("id"));
    }
    // Moves the test's `now` and the server's clock together, so scan times and the server's idea
    // of the current step agree.
    void at(std::int64_t t) {
        now = t;
        clocked->setClock(isoOf(t));
    }

    // Each request carries a bearer token and a JSON content type. The device header is sent only
    // when `device` is non-empty, so an empty device means a request with no screen identity.
    Reply call(const std::string& method, const std::string& target, const std::string& token,
               const std::string& device = {}, const std::string& body = {}) {
        std::map<std::string, std::string> h{{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}};
        if (!device.empty()) h["X-Device-Token"] = device;
        return clocked->call(method, target, body, h);
    }
    // Asks for a screen's state the way the screen polls. It expects 200 even for tokens the
    // server does not recognise, which the bad-token checks below rely on.
    bj::object display(const std::string& school, const std::string& token, const std::string& device) {
        auto r = call("GET", "/api/schools/" + school + "/qr-display", token, device);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // An empty token means the director acts, which is the usual case for settings.
    Reply patch(const std::string& school, const bj::object& body, const std::string& token = {}) {
        return call("PATCH", "/api/schools/" + school + "/session-control-settings", token.empty() ? director : token, {},
                    json(body));
    }
    // Returns the director's view of the school's screens, which holds "pending", "active" and
    // "revoked" arrays.
    bj::object devices(const std::string& school) {
        auto r = call("GET", "/api/schools/" + school + "/session-control/qr-displays", director);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // The id of the pending request showing `code`.
    std::string pendingId(const std::string& school, const std::string& code) {
        auto list = devices(school);
        for (const auto& p : list.at("pending").as_array())
            if (str(p.at("pairingCode")) == code) return str(p.at("id"));
        // The failure does not stop the test. The caller gets an empty id, so its later calls fail
        // visibly instead of the test aborting here.
        ADD_FAILURE() << "no pending request " << code;
        return {};
    }
    // `what` is the last path segment, "approve" or "revoke". The body defaults to an empty object
    // and the token to the director's.
    Reply decide(const std::string& school, const std::string& id, const char* what, const std::string& token = {},
                 const bj::object& body = {}) {
        return call("POST", "/api/schools/" + school + "/session-control/qr-displays/" + id + "/" + what,
                    token.empty() ? director : token, {}, json(body));
    }
    // Pairs and approves a screen of `school` shown under `token`'s account; answers its device id.
    std::string authorise(const std::string& school, const std::string& token, const std::string& device) {
        // The pairing request is made under `token`'s account. The director then approves it from
        // the listed request that shows the same pairing code.
        auto p = call("POST", "/api/schools/" + school + "/qr-display/pairing", token, device);
        EXPECT_EQ(p.status, 200) << p.body;
        auto id = pendingId(school, str(p.json().at("pairingCode")));
        // This label is what the later display and log assertions expect back.
        auto a = decide(school, id, "approve", {}, bj::object{{"deviceLabel", "Tablette accueil"}});
        EXPECT_EQ(a.status, 200) << a.body;
        return id;
    }
    // Runs the verification directly on the server's database, as the class-session module would
    // on a scan. Time `t` is passed explicitly, so step edges can be probed without moving the
    // server clock. The key is the same one the sealed secret is unsealed with in the settings
    // test.
    norbela::presence::ScanResult scan(const std::string& school, const std::string& payload, std::int64_t t) {
        auto db = norbela::store::open(clocked->database(), 1);
        auto lease = db->acquire();
        return norbela::presence::verifyScan(*lease, kJwtSecret, std::stoll(school), payload, t);
    }

    // Mirrors the server clock in Unix seconds and is kept in step by SetUp and at().
    std::int64_t now = 0;
    std::string director, lauriers, horizon;
};
Server* Presence::clocked = nullptr;

TEST_F(Presence, SettingsRefuseOutOfRangeValuesAndKeepTheStoredOnes) {
    // Known values are stored first, so each refused change can be shown to leave them untouched.
    auto saved = patch(horizon, bj::object{{"geoDetectionEnabled", true}, {"geoRadiusMeters", 300},
                                           {"latitude", 6.370293}, {"longitude", 2.391236}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    struct Case { const char* field; bj::value value; int status; };
    // A value of the wrong JSON type gets 400, and a well-typed value outside its range gets 422.
    // The radius bounds are 20 and 5000: 19 and 5001 are refused here, while 20 and 5000 are
    // accepted below.
    const Case cases[] = {
        {"geoRadiusMeters", 10, 422},    {"geoRadiusMeters", 19, 422},      {"geoRadiusMeters", 5001, 422},
        {"geoRadiusMeters", 9999, 422},  {"geoRadiusMeters", -250, 422},    {"geoRadiusMeters", "cent", 400},
        {"latitude", 90.000001, 422},    {"latitude", -91, 422},            {"latitude", "6.37", 400},
        {"longitude", 180.5, 422},       {"longitude", -181, 422},          {"longitude", true, 400},
        {"qrEnabled", "oui", 400},
    };
    for (const auto& c : cases) {
        auto r = patch(horizon, bj::object{{c.field, c.value}});
        EXPECT_EQ(r.status, c.status) << c.field << " = " << bj::serialize(c.value) << ": " << r.body;
        // Every refusal must explain itself with a message.
        EXPECT_FALSE(r.message().empty()) << r.body;
    }
    // After all thirteen refusals, the stored settings still equal the first patch.
    auto s = call("GET", "/api/schools/" + horizon + "/session-control-settings", director).json();
    EXPECT_EQ(s.at("geoRadiusMeters").as_int64(), 300);
    EXPECT_DOUBLE_EQ(s.at("latitude").to_number<double>(), 6.370293);
    EXPECT_DOUBLE_EQ(s.at("longitude").to_number<double>(), 2.391236);

    // The bounds themselves are allowed; a null coordinate clears it and a null radius restores 250.
    for (auto [radius, lat, lon] : {std::tuple{20, -90.0, 180.0}, std::tuple{5000, 90.0, -180.0}}) {
        // The two tuples sit at opposite corners of the allowed ranges. The second one leaves
        // longitude at -180.
        auto r = patch(horizon, bj::object{{"geoRadiusMeters", radius}, {"latitude", lat}, {"longitude", lon}});
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json().at("geoRadiusMeters").as_int64(), radius);
        EXPECT_DOUBLE_EQ(r.json().at("latitude").to_number<double>(), lat);
    }
    // Fields not named in a patch keep their value. Longitude stays -180 from the last tuple, and
    // geo detection stays on from the first patch.
    auto cleared = patch(horizon, bj::object{{"geoRadiusMeters", nullptr}, {"latitude", nullptr}}).json();
    EXPECT_EQ(cleared.at("geoRadiusMeters").as_int64(), 250);
    EXPECT_TRUE(cleared.at("latitude").is_null());
    EXPECT_DOUBLE_EQ(cleared.at("longitude").to_number<double>(), -180.0);
    EXPECT_TRUE(cleared.at("geoDetectionEnabled").as_bool());
}

TEST_F(Presence, TheSecretIsMadeWhenTheCodeIsFirstRequiredAndCloseCountsOnlyWithIt) {
    // The stored switch and the effective setting differ. Required-at-close is saved as on, but
    // the dashboard reports it off while the code itself is off.
    auto off = patch(horizon, bj::object{{"qrEnabled", false}, {"qrRequiredAtClose", true}}).json();
    auto dashboard = [&] {
        return get("/api/dashboard/director?schoolId=" + horizon, director, *clocked).json().at("sessionControl");
    };
    EXPECT_TRUE(off.at("qrRequiredAtClose").as_bool());  // the switch keeps its position
    EXPECT_FALSE(dashboard().at("qrRequiredAtClose").as_bool());
    EXPECT_FALSE(dashboard().at("qrEnabled").as_bool());
    // Turning the code on is what creates the secret; the reply only says that one exists.
    auto on = patch(horizon, bj::object{{"qrEnabled", true}});
    ASSERT_EQ(on.status, 200) << on.body;
    EXPECT_TRUE(on.json().at("hasQrSecret").as_bool());
    EXPECT_FALSE(on.json().as_object().contains("qrSecret"));
    // Reads the sealed column directly, bypassing the API.
    auto stored = sql("SELECT qr_secret FROM session_control_settings WHERE school_id = $1",
                      {std::int64_t{std::stoll(horizon)}}, *clocked).first().text(0);
    // Kept sealed: a copy of the database alone does not give the secret away.
    auto secret = norbela::sealed::unseal(kJwtSecret, stored).value_or("");
    // If unsealing fails, value_or gives an empty string and the size check fails, so this also
    // proves the stored value unseals with the server's key.
    EXPECT_EQ(secret.size(), 64u);
    // Neither the plain secret nor its sealed form may appear in the column's raw text, the patch
    // reply or the settings read-back.
    EXPECT_EQ(stored.find(secret), std::string::npos);
    EXPECT_EQ(on.body.find(secret), std::string::npos);
    EXPECT_EQ(on.body.find(stored), std::string::npos);
    EXPECT_EQ(call("GET", "/api/schools/" + horizon + "/session-control-settings", director).body.find(secret),
              std::string::npos);
    EXPECT_TRUE(dashboard().at("qrEnabled").as_bool());
    EXPECT_TRUE(dashboard().at("qrRequiredAtClose").as_bool());
    // hasQrSecret is read only.
    auto r = patch(horizon, bj::object{{"hasQrSecret", false}});
    // The patch is accepted, but the flag still reflects the stored secret.
    EXPECT_TRUE(r.json().at("hasQrSecret").as_bool());
}

TEST_F(Presence, ACodeVerifiesForItsStepAndTheNextOnlyWithTheCurrentSecretAndAnAuthorisedScreen) {
    ASSERT_EQ(patch(horizon, bj::object{{"qrEnabled", true}}).status, 200);
    auto screen = deviceToken('1');
    auto accountant = login("polyvalent@lauriers.test", kPassword, *clocked).token;  // accountant at Horizon
    // The screen is paired under a non-director account. Approval is still given by the director.
    auto id = authorise(horizon, accountant, screen);
    auto state = display(horizon, accountant, screen);
    ASSERT_EQ(str(state.at("status")), "active") << json(state);
    EXPECT_EQ(str(state.at("deviceLabel")), "Tablette accueil");
    // With 30 s steps and kStart on a boundary, the displayed code belongs to the step that starts
    // at `now`.
    EXPECT_EQ(state.at("qr").at("timeStepSeconds").as_int64(), 30);
    auto payload = str(state.at("qr").at("payload"));

    struct Case { const char* when; std::int64_t offset; bool ok; };
    // A code is accepted for its own step and the following one. From kStart, offsets 0 to 59 pass
    // and 60 fails; -1 falls in the previous step and fails too.
    const Case cases[] = {
        {"its own step", 0, true},         {"the end of its step", 29, true}, {"the next step", 30, true},
        {"the end of the next step", 59, true}, {"two steps later", 60, false}, {"a step earlier", -1, false},
    };
    for (const auto& c : cases) {
        auto r = scan(horizon, payload, now + c.offset);
        EXPECT_EQ(r.ok, c.ok) << c.when << ": " << r.refusal;
        // An accepted scan names the screen that showed the code, which is the id from approval.
        if (c.ok) EXPECT_EQ(std::to_string(r.deviceId), id);
        else EXPECT_FALSE(r.refusal.empty());
    }
    // The same payload checked under the other school's id is refused.
    EXPECT_FALSE(scan(lauriers, payload, now).ok);  // another school's code
    auto forged = payload;
    // Replaces the last character with a different letter, so the payload always changes.
    forged[forged.size() - 1] = forged.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(scan(horizon, forged, now).ok);
    // Malformed payloads must be refused with a result rather than an exception.
    for (const char* junk : {"", "NBQ1", "NBQ1.1.2.3", "bonjour", "NBQ1.x.1.1.abc", "NBQ1.1.1.1.abc.def"})
        EXPECT_FALSE(scan(horizon, junk, now).ok) << junk;

    // The screen follows the rotation: half a minute later it shows another code, which verifies.
    at(now + 30);
    // One step later the screen's code differs and verifies at the new time.
    auto next = str(display(horizon, accountant, screen).at("qr").at("payload"));
    EXPECT_NE(next, payload);
    EXPECT_TRUE(scan(horizon, next, now).ok);

    // A new secret invalidates the codes shown at once.
    auto regenerated = patch(horizon, bj::object{{"regenerateQrSecret", true}});
    ASSERT_EQ(regenerated.status, 200) << regenerated.body;
    // The code issued one step ago would still be inside its window by time alone, so its refusal
    // comes from the new secret.
    EXPECT_FALSE(scan(horizon, next, now).ok);
    auto fresh = str(display(horizon, accountant, screen).at("qr").at("payload"));
    EXPECT_TRUE(scan(horizon, fresh, now).ok);

    // So does withdrawing the screen, which then shows nothing.
    auto revoked = decide(horizon, id, "revoke");
    ASSERT_EQ(revoked.status, 200) << revoked.body;
    // After withdrawal, a code made with the current secret is refused with a refusal specific to
    // the screen.
    auto r = scan(horizon, fresh, now);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal, "Cet écran n'est plus autorisé à afficher le QR code.");
    auto after = display(horizon, accountant, screen);
    EXPECT_EQ(str(after.at("status")), "none");
    EXPECT_TRUE(after.at("qr").is_null());
    // A withdrawn screen can be neither withdrawn again nor approved (409).
    EXPECT_EQ(decide(horizon, id, "revoke").status, 409);
    EXPECT_EQ(decide(horizon, id, "approve").status, 409);

    // Pairing again is a new request; the withdrawn screen stays in the log.
    auto again = call("POST", "/api/schools/" + horizon + "/qr-display/pairing", accountant, screen);
    ASSERT_EQ(again.status, 200) << again.body;
    auto list = devices(horizon);
    // The same device token yields a new request id, not the withdrawn one.
    EXPECT_NE(pendingId(horizon, str(again.json().at("pairingCode"))), id);
    bool logged = false;
    // The log keeps the label, the name of whoever withdrew the screen and the name of the account
    // that asked.
    for (const auto& d : list.at("revoked").as_array())
        if (str(d.at("id")) == id) {
            logged = true;
            EXPECT_EQ(str(d.at("displayName")), "Tablette accueil");
            EXPECT_EQ(str(d.at("revokedBy")), "Mathieu Adjovi");
            EXPECT_EQ(str(d.at("user").at("name")), "Éric Vodounou");
        }
    EXPECT_TRUE(logged);
}

// A server that keeps answers answers a poll from the kept answer only within one step of the code
// and for the same screen; withdrawing the screen is seen at the next poll.
TEST_F(Presence, KeptPollAnswersFollowTheStepTheScreenAndAWithdrawal) {
    // Declared before `restore`, so this server outlives the pointer swap and is destroyed only
    // after the pointer is back.
    Server keeping({}, {}, {}, kStart);  // answers kept, as in production
    // Puts the suite server back even when an ASSERT returns early, so later tests never see a
    // destroyed server.
    struct Restore {
        Server* plain;
        ~Restore() { clocked = plain; }
    } restore{clocked};
    clocked = &keeping;
    // Logs in again against this server. The school ids from SetUp are reused, which relies on
    // both servers seeding the same schools.
    director = login("directeur@lauriers.test", kPassword, keeping).token;
    ASSERT_EQ(patch(horizon, bj::object{{"qrEnabled", true}}).status, 200);
    auto accountant = login("polyvalent@lauriers.test", kPassword, keeping).token;
    auto first = deviceToken('6'), second = deviceToken('7');
    auto firstId = authorise(horizon, accountant, first);
    auto secondId = authorise(horizon, accountant, second);
    auto code = [&](const std::string& screen) { return str(display(horizon, accountant, screen).at("qr").at("payload")); };

    auto shown = code(first);
    // Two polls in the same step give the same code.
    EXPECT_EQ(code(first), shown);
    auto other = code(second);
    // The second screen gets its own code, and the scan names the second screen. A kept answer of
    // one screen is therefore not served to another.
    EXPECT_NE(other, shown);
    EXPECT_TRUE(scan(horizon, other, now).ok);
    EXPECT_EQ(std::to_string(scan(horizon, other, now).deviceId), secondId);

    at(now + 30);
    // After the step changes, the kept answer is replaced by a new, valid code.
    auto next = code(first);
    EXPECT_NE(next, shown);
    EXPECT_TRUE(scan(horizon, next, now).ok);

    ASSERT_EQ(decide(horizon, firstId, "revoke").status, 200);
    // The first screen was polled in this step at the line above, yet the withdrawal shows at once
    // rather than at the next step.
    auto after = display(horizon, accountant, first);
    EXPECT_EQ(str(after.at("status")), "none");
    EXPECT_TRUE(after.at("qr").is_null());
    // The other screen keeps a steady code within the step.
    EXPECT_EQ(code(second), code(second));
}

TEST_F(Presence, AScreenIsPendingThenActiveUnderItsOwnAccountOnly) {
    ASSERT_EQ(patch(horizon, bj::object{{"qrEnabled", true}}).status, 200);
    auto screen = deviceToken('2');
    auto accountant = login("polyvalent@lauriers.test", kPassword, *clocked).token;
    auto teacher = login("enseignant.directeur@horizon.test", kPassword, *clocked).token;

    // No usable token: the screen cannot be recognised, nor ask.
    for (const auto& bad : std::vector<std::string>{"", "ABC", std::string(64, 'A'), std::string(63, 'a'), std::string(64, 'g')}) {
        auto s = display(horizon, accountant, bad);
        EXPECT_FALSE(s.at("deviceRecognized").as_bool()) << bad;
        EXPECT_EQ(call("POST", "/api/schools/" + horizon + "/qr-display/pairing", accountant, bad).status, 400) << bad;
    }
    EXPECT_EQ(str(display(horizon, accountant, screen).at("status")), "none");
    auto first = call("POST", "/api/schools/" + horizon + "/qr-display/pairing", accountant, screen);
    ASSERT_EQ(first.status, 200) << first.body;
    auto code = str(first.json().at("pairingCode"));
    // Pairing codes are six characters. The same code later builds the default display name.
    EXPECT_EQ(code.size(), 6u);
    auto second = call("POST", "/api/schools/" + horizon + "/qr-display/pairing", accountant, screen);
    EXPECT_EQ(str(second.json().at("pairingCode")), code);  // asking again keeps the code
    auto state = display(horizon, accountant, screen);
    EXPECT_EQ(str(state.at("status")), "pending");
    EXPECT_EQ(str(state.at("pairingCode")), code);
    // A pending screen gets no code.
    EXPECT_TRUE(state.at("qr").is_null());

    // A request a day old has expired: it cannot be approved until the screen asks again.
    auto id = pendingId(horizon, code);
    // One second past a day, the request counts as expired. Fresh logins are taken at the new time
    // before any further calls.
    at(now + 24 * 3600 + 1);
    director = login("directeur@lauriers.test", kPassword, *clocked).token;
    accountant = login("polyvalent@lauriers.test", kPassword, *clocked).token;
    teacher = login("enseignant.directeur@horizon.test", kPassword, *clocked).token;
    EXPECT_EQ(str(display(horizon, accountant, screen).at("status")), "expired");
    auto waiting = devices(horizon);
    for (const auto& p : waiting.at("pending").as_array())
        if (str(p.at("id")) == id) EXPECT_TRUE(p.at("requestExpired").as_bool());
    // An expired request cannot be approved (409). Asking again from the screen renews it under
    // the same code.
    EXPECT_EQ(decide(horizon, id, "approve").status, 409);
    auto renewed = call("POST", "/api/schools/" + horizon + "/qr-display/pairing", accountant, screen);
    EXPECT_EQ(str(renewed.json().at("pairingCode")), code);
    // A blank label is accepted; the screen is then listed as "Appareil " followed by its pairing
    // code.
    ASSERT_EQ(decide(horizon, id, "approve", {}, bj::object{{"deviceLabel", "  "}}).status, 200);

    // Active: the code shows only under the account that asked; the screen is "displaying" while it polls.
    EXPECT_FALSE(display(horizon, accountant, screen).at("qr").is_null());
    auto other = display(horizon, teacher, screen);
    EXPECT_EQ(str(other.at("status")), "other_account");
    EXPECT_TRUE(other.at("qr").is_null());
    // Pairing an active screen again is refused under either account.
    EXPECT_EQ(call("POST", "/api/schools/" + horizon + "/qr-display/pairing", teacher, screen).status, 409);
    EXPECT_EQ(call("POST", "/api/schools/" + horizon + "/qr-display/pairing", accountant, screen).status, 409);
    auto shown = [&] {
        auto list = devices(horizon);
        for (const auto& a : list.at("active").as_array())
            if (str(a.at("id")) == id) {
                EXPECT_EQ(str(a.at("displayName")), "Appareil " + code);
                EXPECT_EQ(str(a.at("approvedBy")), "Mathieu Adjovi");
                return a.at("displaying").as_bool();
            }
        ADD_FAILURE() << "screen not active";
        return false;
    };
    // "displaying" is true right after a poll and false after 60 s with no poll.
    EXPECT_TRUE(shown());
    at(now + 60);
    director = login("directeur@lauriers.test", kPassword, *clocked).token;
    EXPECT_FALSE(shown());

    // With the code no longer required the screen shows nothing, whatever its authorisation.
    ASSERT_EQ(patch(horizon, bj::object{{"qrEnabled", false}}).status, 200);
    accountant = login("polyvalent@lauriers.test", kPassword, *clocked).token;
    // With the code off, an approved screen still gets 200 but no code.
    auto off = display(horizon, accountant, screen);
    EXPECT_FALSE(off.at("qrEnabled").as_bool());
    EXPECT_TRUE(off.at("qr").is_null());
    // Withdraws the screen, so it is no longer active on the shared server.
    ASSERT_EQ(decide(horizon, id, "revoke").status, 200);
}

TEST_F(Presence, ASchoolSeesAndDecidesOnlyItsOwnScreens) {
    // A screen of Les Lauriers, asked by its principal.
    auto principal = login("principal@lauriers.test", kPassword, *clocked).token;
    auto pairing = call("POST", "/api/schools/" + lauriers + "/qr-display/pairing", principal, deviceToken('3'));
    ASSERT_EQ(pairing.status, 200) << pairing.body;
    auto id = pendingId(lauriers, str(pairing.json().at("pairingCode")));

    // Horizon's director (a director there only) cannot see it, nor reach it through his own school.
    auto other = login("enseignant.directeur@horizon.test", kPassword, *clocked).token;
    // Each Lauriers route, settings, screens, flagged sessions, display and pairing, is refused
    // with 403 to a director of the other school. Non-GET calls send "{}" as the body.
    for (auto [method, path] : std::initializer_list<std::pair<const char*, std::string>>{
             {"GET", "/api/schools/" + lauriers + "/session-control/qr-displays"},
             {"GET", "/api/schools/" + lauriers + "/session-control-settings"},
             {"PATCH", "/api/schools/" + lauriers + "/session-control-settings"},
             {"GET", "/api/schools/" + lauriers + "/session-control/flagged-sessions"},
             {"GET", "/api/schools/" + lauriers + "/qr-display"},
             {"POST", "/api/schools/" + lauriers + "/qr-display/pairing"},
             {"POST", "/api/schools/" + lauriers + "/session-control/qr-displays/" + id + "/approve"},
             {"POST", "/api/schools/" + lauriers + "/session-control/qr-displays/" + id + "/revoke"}})
        EXPECT_EQ(call(method, path, other, deviceToken('4'), std::string(method) == "GET" ? "" : "{}").status, 403)
            << method << " " << path;
    // Through his own school's path, the request is not found (404), so ids do not cross schools.
    for (const char* what : {"approve", "revoke"})
        EXPECT_EQ(decide(horizon, id, what, other).status, 404) << what;
    auto theirs = devices(horizon);
    for (const auto& list : {"pending", "active", "revoked"})
        for (const auto& d : theirs.at(list).as_array()) EXPECT_NE(str(d.at("id")), id);

    // Inside the school, the devices and settings are the direction's; any member may show the code.
    auto teacher = login("enseignant@lauriers.test", kPassword, *clocked).token;
    // Inside the school, a teacher is refused the device list, the settings and approval, yet may
    // poll the display.
    EXPECT_EQ(call("GET", "/api/schools/" + lauriers + "/session-control/qr-displays", teacher).status, 403);
    EXPECT_EQ(call("GET", "/api/schools/" + lauriers + "/session-control-settings", teacher).status, 403);
    EXPECT_EQ(decide(lauriers, id, "approve", teacher).status, 403);
    EXPECT_EQ(call("GET", "/api/schools/" + lauriers + "/qr-display", teacher, deviceToken('5')).status, 200);
    // The director withdraws the request, leaving it out of the shared server's pending list.
    EXPECT_EQ(decide(lauriers, id, "revoke").status, 200);
}

TEST_F(Presence, FlaggedSessionsAnswerAList) {
    // The director gets an "items" array; a teacher of the same school gets 403.
    auto r = call("GET", "/api/schools/" + lauriers + "/session-control/flagged-sessions", director);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.json().at("items").is_array());
    auto teacher = login("enseignant@lauriers.test", kPassword, *clocked).token;
    EXPECT_EQ(call("GET", "/api/schools/" + lauriers + "/session-control/flagged-sessions", teacher).status, 403);
}

}  // namespace

