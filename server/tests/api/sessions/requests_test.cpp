// Teacher requests over the API: extra sessions and session cancellations, filed by the teacher and
// decided by the school's follow-up staff. Only pending requests change; an approved cancellation stops
// the occurrence from starting and tells the parents; nobody acts on another teacher's requests or on
// another school's. The server runs on a test clock that starts on Wednesday 3 February 2027, 09:30 in
// Porto-Novo (UTC+1).
#include <gtest/gtest.h>

#include <set>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// as_string throws when the value is not a string, and at throws on a missing key, so a missing or
// null field ends the test with an exception rather than an empty string.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
bj::array items(const Reply& r) { return r.json().at("items").as_array(); }

// One server per suite on a settable clock, so every test in the suite shares its database:
// requests filed in one test are still there in the next, and the tests file on dates not used by
// one another.
class Requests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The answer cache setting is zero, and the last argument is the starting clock, 08:30
        // UTC.
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, "2027-02-03T08:30:00Z");
    }
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    // Created in SetUpTestSuite and deleted, then nulled, in TearDownTestSuite; every helper
    // dereferences it.
    static Server* clocked;

    // The clock goes back to its start before each test, so a test that moves it forward does not
    // change what today is for the next one.
    void SetUp() override { clocked->setClock("2027-02-03T08:30:00Z"); }

    // Each helper signs in again on every call, so no token outlives a clock change made earlier
    // in the test.
    std::string token(const std::string& who) { return login(who, kPassword, *clocked).token; }
    Reply GET(const std::string& target, const std::string& who) { return get(target, token(who), *clocked); }
    // No idempotency key is passed ({}); body defaults to an empty object for approve, cancel and
    // the other calls that need none.
    Reply SEND(const std::string& method, const std::string& target, const std::string& who, const bj::value& body = bj::object{}) {
        return send(method, target, token(who), json(body), {}, *clocked);
    }

    static constexpr const char* kSerge = "enseignant@lauriers.test";
    static constexpr const char* kSupervisor = "surveillant@lauriers.test";
    static constexpr const char* kDirector = "directeur@lauriers.test";
    static constexpr const char* kHorizon = "enseignant.directeur@horizon.test";  // teacher and director at Horizon only

    // Records a failure on a non-200 but still returns the parsed answer, which throws if it is
    // not an object.
    bj::object dashboard() {
        auto r = GET("/api/dashboard/teacher?schoolId=1", kSerge);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // With no match it records a failure and returns an empty object, whose first at then throws
    // and ends the test.
    bj::object slot(int day, const std::string& start) {
        auto d = dashboard();
        for (auto& s : d.at("timetable").as_array())
            if (s.at("dayOfWeek") == day && str(s.at("startTime")) == start) return s.as_object();
        ADD_FAILURE() << "no slot on day " << day << " at " << start;
        return {};
    }
    // Read from the dashboard on each call; it is the kSerge teacher's membership in school 1.
    std::string membership() { return str(dashboard().at("membership").at("id")); }

    // Serge's extra session for the class and course of his Wednesday 11:00 slot.
    bj::object extra(const std::string& date, const std::string& start, const std::string& end) {
        // The class and course come from a slot the teacher really holds, so only the date and
        // times decide whether the request is valid.
        auto s = slot(3, "11:00");
        return {{"membershipId", membership()}, {"classroomId", s.at("classroom").at("id")}, {"courseId", s.at("course").at("id")},
                {"type", "rattrapage"}, {"proposedDate", date}, {"startTime", start}, {"endTime", end},
                {"reason", "Rattraper le cours du 15 avril"}};
    }
    // Yields an empty id on failure, so callers can ASSERT on emptiness before building paths from
    // it.
    std::string file(const std::string& path, const bj::object& body) {
        auto r = SEND("POST", path, kSerge, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? str(r.json().at("id")) : std::string();
    }
    // Files for the slot's occurrence on date; the date has to fall on the slot's weekday, as the
    // cancellation test shows.
    std::string cancellation(const bj::object& s, const std::string& date) {
        return file("/api/session-cancellations", {{"membershipId", membership()}, {"timetableId", s.at("id")},
                                                   {"sessionDate", date}, {"reason", "Indisponibilité pour raison médicale"}});
    }
    // The status of one of Serge's requests, as his own list shows it.
    std::string statusOf(const std::string& path, const std::string& id) {
        // Lists by the teacher's own membership, as the teacher; "absent" is returned when the id
        // is not in the list, a value no expected status equals.
        auto list = items(GET(path + "?membershipId=" + membership(), kSerge));
        for (auto& r : list)
            if (str(r.at("id")) == id) return str(r.at("status"));
        return "absent";
    }
};

Server* Requests::clocked = nullptr;

// Equal start and end are refused with their own message and the day before the start clock as
// past, yet a one-minute 09:59 to 10:00 window passes, so the rule is end strictly after start.
// Approved with no body, the comment stays null and the session appears in the dashboard's
// extraSessions.
TEST_F(Requests, AnExtraSessionNeedsAnEndAfterItsStartAndShowsInTheWeekOnceApproved) {
    auto same = SEND("POST", "/api/extra-sessions", kSerge, extra("2027-02-06", "10:00", "10:00"));
    EXPECT_EQ(same.status, 422) << same.body;
    EXPECT_EQ(same.message(), "L'heure de fin doit être après l'heure de début");
    EXPECT_EQ(SEND("POST", "/api/extra-sessions", kSerge, extra("2027-02-02", "09:00", "10:00")).status, 422);  // yesterday
    auto id = file("/api/extra-sessions", extra("2027-02-06", "09:59", "10:00"));
    ASSERT_FALSE(id.empty());
    auto approved = SEND("POST", "/api/extra-sessions/" + id + "/approve", kDirector);
    ASSERT_EQ(approved.status, 200) << approved.body;
    EXPECT_EQ(approved.json().at("request").at("status"), "approved");
    EXPECT_TRUE(approved.json().at("request").at("adminComment").is_null());
    bool shown = false;
    auto week = dashboard();
    for (auto& e : week.at("extraSessions").as_array())
        shown |= str(e.at("id")) == id && e.at("startTime") == "09:59" && e.at("proposedDate") == "2027-02-06";
    EXPECT_TRUE(shown);
}

TEST_F(Requests, OnlyPendingRequestsChange) {
    auto s = slot(3, "11:00");
    struct Request {
        const char* path;
        std::string approved, withdrawn;
        bj::object edit;
    };
    // Each kind files one request to approve and one to withdraw, both pending; the edits only
    // change a reason or move a cancellation to a further Wednesday, so the status is what the 409
    // must come from.
    Request kinds[] = {
        {"/api/extra-sessions", file("/api/extra-sessions", extra("2027-02-13", "08:00", "10:00")),
         file("/api/extra-sessions", extra("2027-02-13", "14:00", "16:00")), bj::object{{"reason", "Autre motif"}}},
        {"/api/session-cancellations", cancellation(s, "2027-02-17"), cancellation(s, "2027-02-24"),
         bj::object{{"timetableId", s.at("id")}, {"sessionDate", "2027-03-03"}, {"reason", "Autre motif"}}},
    };
    for (auto& k : kinds) {
        const std::string path = k.path;
        const std::string editMethod = path == "/api/extra-sessions" ? "PATCH" : "PUT";
        ASSERT_FALSE(k.approved.empty() || k.withdrawn.empty());
        // A blank rejection comment is refused and leaves the request pending.
        auto blank = SEND("POST", path + "/" + k.approved + "/reject", kDirector, bj::object{{"comment", "   "}});
        EXPECT_EQ(blank.status, 422) << blank.body;
        EXPECT_EQ(statusOf(path, k.approved), "pending");
        ASSERT_EQ(SEND("POST", path + "/" + k.approved + "/approve", kSupervisor, bj::object{{"comment", "Accordé"}}).status, 200);
        ASSERT_EQ(SEND("POST", path + "/" + k.withdrawn + "/cancel", kSerge).status, 200);
        EXPECT_EQ(statusOf(path, k.withdrawn), "cancelled");
        struct Case {
            const char* what;
            const char* who;
            std::string method, target;
            bj::object body;
        };
        // Every action on either finished request, by the decider or by the teacher, gets 409 with
        // the one message, whether the request was approved or withdrawn; the statuses read
        // afterwards show none of them took effect.
        for (const auto& id : {k.approved, k.withdrawn}) {
            const Case cases[] = {
                {"approve", kDirector, "POST", path + "/" + id + "/approve", {}},
                {"reject", kDirector, "POST", path + "/" + id + "/reject", {{"comment", "Trop tard"}}},
                {"edit", kSerge, editMethod, path + "/" + id, k.edit},
                {"withdraw", kSerge, "POST", path + "/" + id + "/cancel", {}},
            };
            for (const auto& c : cases) {
                auto r = SEND(c.method, c.target, c.who, c.body);
                EXPECT_EQ(r.status, 409) << path << " " << c.what << " on " << id << ": " << r.body;
                EXPECT_EQ(r.message(), "Cette demande a déjà été traitée.");
            }
        }
        EXPECT_EQ(statusOf(path, k.approved), "approved");
        EXPECT_EQ(statusOf(path, k.withdrawn), "cancelled");
    }
}

TEST_F(Requests, AnApprovedCancellationStopsTheStartAndTellsTheParents) {
    auto s = slot(3, "11:00");
    const std::string date = "2027-02-10";  // next Wednesday
    // Builds the request for any date, so the past and wrong-weekday cases can be sent without the
    // 201 check that cancellation applies.
    auto body = [&](const std::string& d) {
        return bj::object{{"membershipId", membership()}, {"timetableId", s.at("id")}, {"sessionDate", d}, {"reason", "Formation"}};
    };
    EXPECT_EQ(SEND("POST", "/api/session-cancellations", kSerge, body("2027-01-27")).status, 422);  // past
    EXPECT_EQ(SEND("POST", "/api/session-cancellations", kSerge, body("2027-02-11")).status, 422);  // a Thursday
    auto id = cancellation(s, date);
    ASSERT_FALSE(id.empty());
    // A second request for the same slot and date while the first is pending is a conflict, not a
    // validation error.
    EXPECT_EQ(SEND("POST", "/api/session-cancellations", kSerge, body(date)).status, 409);  // asked already

    // A parent of a pupil of that class, given a password to read his notifications.
    auto roster = get("/api/classrooms/" + str(s.at("classroom").at("id")) + "/students?timetableId=" + str(s.at("id")),
                      token(kSerge), *clocked);
    std::string npi;
    for (auto& st : items(roster)) {
        auto p = sql("SELECT u.npi FROM student_parents sp JOIN users u ON u.id = sp.user_id WHERE sp.student_id = $1",
                     {std::int64_t{std::stoll(str(st.at("id")))}}, *clocked);
        if (!p.empty()) {
            npi = p.first().text(0);
            break;
        }
    }
    ASSERT_FALSE(npi.empty()) << "a pupil of the class has a parent";
    // Copies the teacher's password hash onto the parent, so the parent signs in with kPassword;
    // the row stays changed for the rest of the suite.
    sql("UPDATE users SET password_hash = (SELECT password_hash FROM users WHERE email = $1) WHERE npi = $2",
        {std::string(kSerge), npi}, *clocked);

    auto approved = SEND("POST", "/api/session-cancellations/" + id + "/approve", kSupervisor);
    ASSERT_EQ(approved.status, 200) << approved.body;
    EXPECT_EQ(approved.json().at("request").at("statusLabel"), "Confirmée");
    bool told = false;
    // A notification of type session_cancelled must exist whose message gives the occurrence's
    // date as day/month/year.
    for (auto& n : items(get("/api/notifications", login(npi, kPassword, *clocked).token, *clocked)))
        told |= n.at("type") == "session_cancelled" && str(n.at("message")).find("10/02/2027") != std::string::npos;
    EXPECT_TRUE(told);

    // On the day, the lesson cannot start, neither by the teacher nor on his behalf.
    clocked->setClock("2027-02-10T09:30:00Z");
    auto start = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", s.at("id")}, {"sessionDate", date}});
    EXPECT_EQ(start.status, 409) << start.body;
    EXPECT_EQ(start.message(), "Cette séance a été annulée : elle ne peut pas être démarrée.");
    EXPECT_EQ(SEND("POST", "/api/sessions/start-on-behalf", kSupervisor,
                   bj::object{{"timetableId", s.at("id")}, {"sessionDate", date}, {"teacherArrivalTime", date + "T11:00:00"}})
                  .status,
              409);
    bool cancelledLine = false;
    // Even with no session started, the monitoring list for that day has a line for the slot with
    // status cancelled, and the dashboard's week marks the slot cancelled.
    for (auto& l : items(GET("/api/schools/1/sessions?from=" + date + "&to=" + date, kDirector)))
        cancelledLine |= str(l.at("timetableId")) == str(s.at("id")) && l.at("status") == "cancelled";
    EXPECT_TRUE(cancelledLine);
    bool marked = false;
    auto week = dashboard();
    for (auto& t : week.at("timetable").as_array())
        marked |= str(t.at("id")) == str(s.at("id")) && t.at("cancelled") == true;
    EXPECT_TRUE(marked);
}

TEST_F(Requests, ALessonStartedBeforeTheDecisionIsNotCancelled) {
    auto s = slot(3, "11:00");
    auto id = cancellation(s, "2027-02-03");  // today, later
    ASSERT_FALSE(id.empty());
    // Nobody decided in time: the teacher taught; the confirmation that arrives afterwards is refused.
    clocked->setClock("2027-02-03T10:05:00Z");
    auto started = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", s.at("id")}, {"sessionDate", "2027-02-03"}});
    ASSERT_EQ(started.status, 201) << started.body;
    auto late = SEND("POST", "/api/session-cancellations/" + id + "/approve", kDirector);
    EXPECT_EQ(late.status, 409) << late.body;
    EXPECT_EQ(statusOf("/api/session-cancellations", id), "pending");
    auto read = GET("/api/sessions/" + str(started.json().at("id")), kSerge);
    EXPECT_EQ(read.json().at("status"), "in_progress");
}

// Two outsiders are tried: the secretary, given a teacher role in school 1 but none of these
// slots, and kHorizon, staff of school 2 only; ON CONFLICT DO NOTHING leaves the role grant
// harmless when the row already exists.
TEST_F(Requests, ATeacherCannotActOnAnothersRequests) {
    // The secretary also teaches in the school, without these slots.
    sql("INSERT INTO membership_roles (membership_id, role) SELECT m.id, 'ROLE_TEACHER' FROM memberships m "
        "JOIN users u ON u.id = m.user_id WHERE u.email = 'secretaire@lauriers.test' AND m.school_id = 1 "
        "ON CONFLICT DO NOTHING",
        {}, *clocked);
    auto s = slot(3, "11:00");
    auto extraId = file("/api/extra-sessions", extra("2027-02-20", "08:00", "10:00"));
    auto cancelId = cancellation(s, "2027-03-10");
    auto mine = membership();
    struct Case {
        std::string method, target;
        bj::value body;
    };
    // Lists, new requests on the teacher's membership, edits, withdrawals and approvals; each must
    // be 403 for both outsiders, approvals included, so being a teacher here or staff elsewhere
    // gives no say over these requests.
    const Case cases[] = {
        {"GET", "/api/extra-sessions?membershipId=" + mine, nullptr},
        {"GET", "/api/session-cancellations?membershipId=" + mine, nullptr},
        {"POST", "/api/extra-sessions", extra("2027-02-20", "10:00", "12:00")},
        {"POST", "/api/session-cancellations",
         bj::object{{"membershipId", mine}, {"timetableId", s.at("id")}, {"sessionDate", "2027-03-17"}, {"reason", "x"}}},
        {"PATCH", "/api/extra-sessions/" + extraId, bj::object{{"reason", "pris"}}},
        {"POST", "/api/extra-sessions/" + extraId + "/cancel", bj::object{}},
        {"PUT", "/api/session-cancellations/" + cancelId,
         bj::object{{"timetableId", s.at("id")}, {"sessionDate", "2027-03-17"}, {"reason", "pris"}}},
        {"POST", "/api/session-cancellations/" + cancelId + "/cancel", bj::object{}},
        {"POST", "/api/extra-sessions/" + extraId + "/approve", bj::object{}},
        {"POST", "/api/session-cancellations/" + cancelId + "/approve", bj::object{}},
    };
    for (const char* who : {"secretaire@lauriers.test", kHorizon}) {
        for (const auto& c : cases) {
            auto r = c.method == "GET" ? GET(c.target, who) : SEND(c.method, c.target, who, c.body);
            EXPECT_EQ(r.status, 403) << who << " " << c.method << " " << c.target << ": " << r.body;
        }
    }
    // The secretary-teacher's own membership does not make Serge's slot his.
    auto secretary = login("secretaire@lauriers.test", kPassword, *clocked);
    // The secretary's own teacher membership is sent with kSerge's slot, so the server must check
    // that the slot belongs to the membership, not only that the membership belongs to the caller.
    auto own = get("/api/dashboard/teacher?schoolId=1", secretary.token, *clocked).json().at("membership").at("id");
    auto theft = send("POST", "/api/session-cancellations", secretary.token,
                      json(bj::object{{"membershipId", own}, {"timetableId", s.at("id")}, {"sessionDate", "2027-03-17"},
                                      {"reason", "x"}}),
                      {}, *clocked);
    EXPECT_EQ(theft.status, 403) << theft.body;
    // A teacher does not decide, not even his own requests.
    EXPECT_EQ(SEND("POST", "/api/extra-sessions/" + extraId + "/approve", kSerge).status, 403);
    EXPECT_EQ(SEND("POST", "/api/session-cancellations/" + cancelId + "/approve", kSerge).status, 403);
    // Neither the teacher's refused approvals nor the outsiders' attempts changed the two
    // requests.
    EXPECT_EQ(statusOf("/api/extra-sessions", extraId), "pending");
    EXPECT_EQ(statusOf("/api/session-cancellations", cancelId), "pending");
}

TEST_F(Requests, OneSchoolsRequestsAreInvisibleToAnother) {
    // The extra session is filed first so school 1's pending list cannot be empty.
    auto extraId = file("/api/extra-sessions", extra("2027-02-27", "08:00", "10:00"));
    auto lauriers = GET("/api/schools/1/extra-sessions?status=pending", kDirector);
    ASSERT_EQ(lauriers.status, 200) << lauriers.body;
    EXPECT_GT(lauriers.json().at("view").at("totalItems").as_int64(), 0);
    // For both kinds, kHorizon is refused school 1's list and gets its own school's; for extra
    // sessions its own list must also hold none of the request just filed.
    for (const char* kind : {"extra-sessions", "session-cancellations"}) {
        EXPECT_EQ(GET(std::string("/api/schools/1/") + kind, kHorizon).status, 403) << kind;
        auto horizon = GET(std::string("/api/schools/2/") + kind, kHorizon);
        ASSERT_EQ(horizon.status, 200) << horizon.body;
        if (std::string(kind) == "extra-sessions")
            for (auto& r : items(horizon)) EXPECT_NE(str(r.at("id")), extraId);
    }
    EXPECT_EQ(SEND("POST", "/api/extra-sessions/" + extraId + "/reject", kHorizon, bj::object{{"comment", "Non"}}).status, 403);
    EXPECT_EQ(statusOf("/api/extra-sessions", extraId), "pending");
    // The list refuses an unknown status.
    EXPECT_EQ(GET("/api/schools/1/extra-sessions?status=perdu", kDirector).status, 400);
}

}  // namespace
