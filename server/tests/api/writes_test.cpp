// Idempotent writes, notifications, profile and paging bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

// The phone is sent first with a key, then changed without one, then the first body is resent
// under the same key; the stored answer must come back while the stored profile keeps the later
// phone.
TEST(Idempotency, SameKeyReplaysTheFirstAnswerWithoutWritingAgain) {
    auto s = login("comptable@lauriers.test");
    auto first = send("PATCH", "/api/user/profile", s.token, json(bj::object{{"phone", "+229 97 00 00 01"}}), "key-profile-1");
    ASSERT_EQ(first.status, 200);
    // Someone changes the phone in between; the replay must not put the old value back.
    ASSERT_EQ(send("PATCH", "/api/user/profile", s.token, json(bj::object{{"phone", "+229 97 00 00 02"}})).status, 200);
    // Same key and same body as the first call, so the saved answer is returned unchanged rather
    // than the write running again.
    auto replay = send("PATCH", "/api/user/profile", s.token, json(bj::object{{"phone", "+229 97 00 00 01"}}), "key-profile-1");
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body, first.body);
    EXPECT_EQ(replay.headers["idempotent-replayed"], "true");
    EXPECT_EQ(get("/api/user/profile", s.token).json().at("phone"), "+229 97 00 00 02");

    // Reusing the key with a different body is refused with 422 instead of replaying, so the key
    // is tied to the request it first saw.
    auto other = send("PATCH", "/api/user/profile", s.token, json(bj::object{{"phone", "+229 97 00 00 03"}}), "key-profile-1");
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(other.message(), "Clé d'idempotence déjà utilisée pour une autre requête.");
    // Keys belong to their caller: another user may use the same text.
    auto director = login("directeur@lauriers.test");
    // The same key text succeeds for another account, so keys are kept per caller.
    EXPECT_EQ(send("PATCH", "/api/user/profile", director.token, json(bj::object{{"phone", "+229 01 90 00 00 03"}}),
                   "key-profile-1").status, 200);
}

TEST(Idempotency, ARefusalIsStoredAndReplayedToo) {
    auto s = login("comptable@lauriers.test");
    // The e-mail is invalid, so the first call gets 422; under the same key the second call must
    // return that body exactly.
    auto bad = send("PATCH", "/api/user/profile", s.token, json(bj::object{{"email", "pas-une-adresse"}}), "key-bad-email");
    EXPECT_EQ(bad.status, 422);
    auto again = send("PATCH", "/api/user/profile", s.token, json(bj::object{{"email", "pas-une-adresse"}}), "key-bad-email");
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body, bad.body);
}

TEST(Idempotency, ConcurrentRepeatsRunTheWriteOnce) {
    auto s = login("enseignant@lauriers.test");
    // The unread count taken before the race is what every reply must report as updated.
    auto unread = get("/api/notifications", s.token).json().at("unreadCount").as_int64();
    ASSERT_GT(unread, 0);
    // The vector is sized before any thread starts, so it never reallocates and each thread writes
    // only its own element through the captured reference.
    std::vector<Reply> replies(6);
    std::vector<std::thread> threads;
    for (auto& r : replies)
        threads.emplace_back([&] { r = send("POST", "/api/notifications/read-all", s.token, "", "key-read-all"); });
    for (auto& t : threads) t.join();
    for (const auto& r : replies) {
        EXPECT_EQ(r.status, 200);
        // Had the work run twice, a later run would have found nothing left to mark.
        EXPECT_EQ(r.json().at("updated").as_int64(), unread) << r.body;
    }
    // After all replies, nothing is left unread.
    EXPECT_EQ(get("/api/notifications", s.token).json().at("unreadCount"), 0);
}

TEST(Notifications, ListMarkOneAndOnlyOwnNotifications) {
    auto s = login("directeur@lauriers.test");
    // At limit 100 this should return every notification of the demo account, so at least three
    // are expected.
    auto list = get("/api/notifications?limit=100&offset=0", s.token).json();
    auto items = list.at("items").as_array();
    ASSERT_GE(items.size(), 3u);
    // Newest first, links are application paths.
    EXPECT_GE(items[0].at("createdAt").as_string(), items[1].at("createdAt").as_string());
    for (auto& n : items)
        if (n.at("link").is_string()) EXPECT_EQ(n.at("link").as_string()[0], '/');
    std::string unreadId;
    for (auto& n : items)
        if (!n.at("read").as_bool()) unreadId = std::string(n.at("id").as_string());
    ASSERT_FALSE(unreadId.empty());
    auto count = list.at("unreadCount").as_int64();
    auto r = send("PATCH", "/api/notifications/" + unreadId, s.token, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{}");
    // Marking an already read notification again still answers 200, and the count below has
    // dropped only by one.
    EXPECT_EQ(send("PATCH", "/api/notifications/" + unreadId, s.token, "").status, 200);  // again: still fine
    EXPECT_EQ(get("/api/notifications", s.token).json().at("unreadCount").as_int64(), count - 1);

    auto other = login("comptable@lauriers.test");
    auto theirs = get("/api/notifications", other.token).json().at("items").as_array();
    ASSERT_FALSE(theirs.empty());
    // Another user's notification id answers 404, the same as the malformed id on the next line.
    EXPECT_EQ(send("PATCH", "/api/notifications/" + std::string(theirs[0].at("id").as_string()), s.token, "").status, 404);
    EXPECT_EQ(send("PATCH", "/api/notifications/abc", s.token, "").status, 404);
}

TEST(Paging, LimitAndOffsetAreBounded) {
    auto s = login("directeur@lauriers.test");
    // With limit 1 exactly one item comes back, and 100 is still accepted as the upper bound.
    EXPECT_EQ(get("/api/notifications?limit=1", s.token).json().at("items").as_array().size(), 1u);
    EXPECT_EQ(get("/api/notifications?limit=100", s.token).status, 200);
    // Each of these is refused with 400 and a message: zero, above 100, negative, non-numeric or
    // exponent limits, and negative or non-numeric offsets.
    for (std::string q : {"limit=0", "limit=101", "limit=-1", "limit=abc", "limit=1e3", "offset=-1", "offset=x"}) {
        auto r = get("/api/notifications?" + q, s.token);
        EXPECT_EQ(r.status, 400) << q;
        EXPECT_FALSE(r.message().empty()) << q;
    }
}

TEST(ProfileUpdate, ReadUpdateAndValidation) {
    auto s = login("polyvalent@lauriers.test");
    auto p = get("/api/user/profile", s.token).json();
    // The read profile gives the seeded npi and e-mail of this demo account.
    EXPECT_EQ(p.at("npi"), "1000000013");
    EXPECT_EQ(p.at("email"), "polyvalent@lauriers.test");
    // The firstname has surrounding spaces, the e-mail has capitals, and a different npi is sent.
    auto r = send("PATCH", "/api/user/profile", s.token,
                  json(bj::object{{"firstname", "  Éric-Marie "}, {"lastname", "Vodounou"}, {"email", "Eric.V@Lauriers.test"},
                                  {"phone", "+229 01 02 03 04"}, {"npi", "0000000000"}}));
    ASSERT_EQ(r.status, 200);
    auto user = r.json().at("user");
    // The firstname comes back trimmed, the e-mail lowercased and the npi unchanged, so the sent
    // npi is not applied.
    EXPECT_EQ(user.at("firstname"), "Éric-Marie");
    EXPECT_EQ(user.at("email"), "eric.v@lauriers.test");
    EXPECT_EQ(user.at("npi"), "1000000013");
    // An e-mail already used by another account answers 409, a blank firstname or a short e-mail
    // answers 422, and a phone sent as a number answers 400 because of its type.
    EXPECT_EQ(send("PATCH", "/api/user/profile", s.token, json(bj::object{{"email", "directeur@lauriers.test"}})).status, 409);
    EXPECT_EQ(send("PATCH", "/api/user/profile", s.token, json(bj::object{{"firstname", "   "}})).status, 422);
    EXPECT_EQ(send("PATCH", "/api/user/profile", s.token, json(bj::object{{"email", "a@b"}})).status, 422);
    EXPECT_EQ(send("PATCH", "/api/user/profile", s.token, json(bj::object{{"phone", 12}})).status, 400);
    // The new e-mail signs in; the token renewal carries the new names.
    auto again = login("eric.v@lauriers.test");
    // The login answer's user already shows the new firstname.
    EXPECT_EQ(again.answer["user"].at("firstname"), "Éric-Marie");
    // Put the demo account back for the other tests.
    EXPECT_EQ(send("PATCH", "/api/user/profile", s.token,
                   json(bj::object{{"firstname", "Éric"}, {"email", "polyvalent@lauriers.test"}})).status, 200);
}

// A refusal names the request field at fault next to its message (replays included); a refusal
// about no one field has none.
TEST(ErrorBody, ARefusalNamesTheFieldAtFault) {
    auto s = login("secretaire@lauriers.test");
    // Each case gives a body, the status it must get and the field the answer must name.
    const struct {
        bj::object body;
        int status;
        const char* field;  // nullptr: no field in the answer
    } cases[] = {
        {{{"email", "a@b"}}, 422, "email"},
        {{{"phone", ""}}, 422, "phone"},
        {{{"firstname", "   "}}, 422, "firstname"},
        {{{"email", "directeur@lauriers.test"}}, 409, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(bj::serialize(c.body));
        // The key is built from the serialised body, so each case has its own key and the second
        // send below is a replay of this one.
        auto r = send("PATCH", "/api/user/profile", s.token, json(c.body), "key-field-" + bj::serialize(c.body));
        ASSERT_EQ(r.status, c.status);
        auto body = r.json();
        const auto& answer = body.as_object();
        EXPECT_FALSE(answer.at("message").as_string().empty());
        // With no field expected, the answer must not have the member at all.
        if (c.field) EXPECT_EQ(answer.at("field"), c.field);
        else EXPECT_FALSE(answer.contains("field"));
        auto replay = send("PATCH", "/api/user/profile", s.token, json(c.body), "key-field-" + bj::serialize(c.body));
        // The replay must match byte for byte, field member included.
        EXPECT_EQ(replay.body, r.body);
    }
}

// Read answers are kept until the data changes: a change is seen at once on the server that made it,
// and shortly after on another server sharing the database.
TEST(KeptAnswers, AChangeIsSeenOnThisServerAndOnAnotherSharingTheDatabase) {
    auto s = login("secretaire@lauriers.test");
    // Reads the caller's firstname from the director dashboard answer on the chosen server.
    auto firstname = [&](const Server& on) {
        return std::string(get("/api/dashboard/director", s.token, on).json().at("user").at("firstname").as_string());
    };
    auto rename = [&](const Server& on, const std::string& name) {
        // The key argument is left empty and the last argument picks the server that receives the
        // write.
        ASSERT_EQ(send("PATCH", "/api/user/profile", s.token, json(bj::object{{"firstname", name}}), {}, on).status, 200);
    };
    auto original = firstname(server());
    // The second read is the one the comment on this line calls kept.
    firstname(server());  // kept now

    // A change made on this server must show on the next read here, with no wait.
    rename(server(), "Gardé");
    EXPECT_EQ(firstname(server()), "Gardé");

    // A second server on the same database makes the next change, which this server sees only
    // after some delay.
    Server other({}, server().database());
    rename(other, "Ailleurs");
    // Polls every 20 ms for at most 5 seconds, about 250 reads, stopping as soon as the new name
    // appears.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string seen;
    while ((seen = firstname(server())) != "Ailleurs" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(seen, "Ailleurs");
    // Puts back the name read at the start.
    rename(server(), original);
}
