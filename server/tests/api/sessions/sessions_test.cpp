// Class sessions over the API: one session per slot and date however it is started (twice online,
// replayed offline under new keys, from a second device), cancelled occurrences, starts on behalf,
// who may touch a session, the isolation of schools, and the teacher's week on the school's clock.
// The server runs on a test clock that starts on Wednesday 3 February 2027, 09:30 in Porto-Novo
// (UTC+1), and the demo data is made then.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "common/sealed.hpp"
#include "harness.hpp"
#include "presence/presence.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Same helpers as the requests suite; both throw on a missing field or a wrong type.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
bj::array items(const Reply& r) { return r.json().at("items").as_array(); }

// One server for the whole suite on a settable clock, so sessions started by one test are still
// there in the next; each test uses slot and date pairs of its own, and the derived Scans suite
// runs SetUpTestSuite again and gets a server of its own.
class Sessions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, "2027-02-03T08:30:00Z");
    }
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    static Server* clocked;

    // Back to the start clock before every test, which the tests' "today" and "later today"
    // comments rely on.
    void SetUp() override { clocked->setClock("2027-02-03T08:30:00Z"); }

    std::string token(const std::string& email) { return login(email, kPassword, *clocked).token; }
    Reply GET(const std::string& target, const std::string& who) { return get(target, token(who), *clocked); }
    // The start and sync tests give each call a different key, so a repeat cannot be matched by
    // key and must be matched by slot and date.
    Reply SEND(const std::string& method, const std::string& target, const std::string& who, const bj::value& body,
               const std::string& key = {}) {
        return send(method, target, token(who), json(body), key, *clocked);
    }

    static constexpr const char* kSerge = "enseignant@lauriers.test";
    static constexpr const char* kSupervisor = "surveillant@lauriers.test";
    static constexpr const char* kDirector = "directeur@lauriers.test";
    static constexpr const char* kHorizon = "enseignant.directeur@horizon.test";  // teacher and director at Horizon only

    bj::object dashboard() {
        auto r = GET("/api/dashboard/teacher?schoolId=1", kSerge);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // Serge's slot on `day` starting at `start`.
    bj::object slot(int day, const std::string& start) {
        auto d = dashboard();
        for (auto& s : d.at("timetable").as_array())
            if (s.at("dayOfWeek") == day && str(s.at("startTime")) == start) return s.as_object();
        ADD_FAILURE() << "no slot on day " << day << " at " << start;
        return {};
    }
    // The roster for this slot's occurrence, as the teacher sees it; passing timetableId is what
    // narrows it to the slot's pupils, as the joint-course and sub-group tests show.
    std::vector<std::string> roster(const bj::object& s) {
        auto r = GET("/api/classrooms/" + str(s.at("classroom").at("id")) + "/students?timetableId=" + str(s.at("id")), kSerge);
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<std::string> out;
        for (auto& st : items(r)) out.push_back(str(st.at("id")));
        return out;
    }
    std::string membership() { return str(dashboard().at("membership").at("id")); }
    // The sessions the school's staff see for a slot on a date.
    std::vector<bj::object> monitored(const std::string& slotId, const std::string& date) {
        auto r = GET("/api/schools/1/sessions?from=" + date + "&to=" + date, kDirector);
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<bj::object> out;
        for (auto& s : items(r))
            if (str(s.at("timetableId")) == slotId) out.push_back(s.as_object());
        return out;
    }
};

Server* Sessions::clocked = nullptr;

// The two starts use different keys, so returning the first session with 200 instead of 201 must
// come from the slot and date, not from a stored reply; the monitoring list confirms a single
// line.
TEST_F(Sessions, TwoStartsOfTheSameSlotAndDateGiveOneSession) {
    auto s = slot(3, "11:00");  // later today
    bj::object body{{"timetableId", s.at("id")}, {"sessionDate", "2027-02-03"}};
    auto first = SEND("POST", "/api/sessions/start", kSerge, body, "start-1");
    ASSERT_EQ(first.status, 201) << first.body;
    auto again = SEND("POST", "/api/sessions/start", kSerge, body, "start-2");
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json().at("id"), first.json().at("id"));
    EXPECT_EQ(first.json().at("status"), "in_progress");
    EXPECT_EQ(first.json().at("scheduledStartTime"), "11:00");
    EXPECT_EQ(monitored(str(s.at("id")), "2027-02-03").size(), 1u);
    // The dashboard shows today's occurrence with its session.
    auto shown = slot(3, "11:00");
    EXPECT_EQ(shown.at("sessionDate"), "2027-02-03");
    EXPECT_EQ(shown.at("session").at("id"), first.json().at("id"));

    // Closing needs the notes, both times and every student of the roster marked; then it is final.
    auto id = str(first.json().at("id"));
    auto students = roster(s);
    ASSERT_FALSE(students.empty());
    auto close = bj::object{{"lessonContent", "Les circuits électriques"}, {"teacherArrivalTime", "2027-02-03T11:00:00"},
                            {"teacherDepartureTime", "2027-02-03T12:00:00"}, {"status", "completed"}};
    auto early = SEND("PATCH", "/api/sessions/" + id, kSerge, close);
    EXPECT_EQ(early.status, 422) << early.body;
    bj::array marks;
    for (auto& st : students) marks.push_back(bj::object{{"studentId", st}, {"status", "late"}, {"lateArrivalTime", "11:10"}});
    ASSERT_EQ(SEND("PATCH", "/api/sessions/" + id + "/attendances", kSerge, bj::object{{"attendances", marks}}).status, 200);
    auto backwards = close;
    backwards["teacherDepartureTime"] = "2027-02-03T10:59:00";
    EXPECT_EQ(SEND("PATCH", "/api/sessions/" + id, kSerge, backwards).status, 422);
    auto done = SEND("PATCH", "/api/sessions/" + id, kSerge, close);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.json().at("status"), "completed");
    // A stale edit arriving after the close is refused, and a start finds the closed session.
    EXPECT_EQ(SEND("PATCH", "/api/sessions/" + id, kSerge, bj::object{{"lessonContent", "autre"}}).status, 409);
    EXPECT_EQ(SEND("PATCH", "/api/sessions/" + id + "/attendances", kSerge, bj::object{{"attendances", marks}}).status, 409);
    // Even under a third key the start answers 200 with the completed session, so starting a
    // closed occurrence never opens a second one.
    auto reopened = SEND("POST", "/api/sessions/start", kSerge, body, "start-3");
    EXPECT_EQ(reopened.status, 200);
    EXPECT_EQ(reopened.json().at("status"), "completed");
}

TEST_F(Sessions, AnOfflineSessionReplayedUnderNewKeysStaysOneSession) {
    auto s = slot(3, "11:00");
    const std::string date = "2027-01-06";  // a Wednesday before the demo's sessions
    auto students = roster(s);
    ASSERT_GE(students.size(), 2u);
    // Builds one sync payload: the first marked roster students as present, and for a completed
    // record the lesson text and both times, which a close needs.
    auto record = [&](const std::string& clientId, const std::string& status, std::size_t marked) {
        bj::array marks;
        for (std::size_t i = 0; i < marked; ++i) marks.push_back(bj::object{{"studentId", students[i]}, {"status", "present"}});
        bj::object r{{"clientId", clientId}, {"timetableId", s.at("id")}, {"sessionDate", date}, {"status", status},
                     {"attendances", marks}};
        if (status == "completed") {
            r["lessonContent"] = "Les forces";
            r["teacherArrivalTime"] = date + "T11:02:00";
            r["teacherDepartureTime"] = date + "T12:00:00";
        }
        return bj::object{{"sessions", bj::array{r}}};
    };
    // Every sync here carries one record, so the first item of the reply is that record's session.
    auto idOf = [](const Reply& r) { return str(r.json().at("items").at(0).at("id")); };
    auto first = SEND("POST", "/api/sessions/sync", kSerge, record("client-a", "in_progress", 1), "sync-1");
    ASSERT_EQ(first.status, 200) << first.body;
    // A second device started the same lesson offline: same slot and date, another client id.
    auto other = SEND("POST", "/api/sessions/sync", kSerge, record("client-b", "in_progress", 2), "sync-2");
    ASSERT_EQ(other.status, 200) << other.body;
    // Matching is by slot and date, so a different clientId from a second device still gets the
    // first session's id.
    EXPECT_EQ(idOf(other), idOf(first));
    // Closing from client-a with every roster student present; the same payload is then replayed
    // under sync-4, and the reply must still name the one session.
    auto closing = record("client-a", "completed", students.size());
    auto closed = SEND("POST", "/api/sessions/sync", kSerge, closing, "sync-3");
    ASSERT_EQ(closed.status, 200) << closed.body;
    // The queue replays the same record under a fresh key.
    auto replay = SEND("POST", "/api/sessions/sync", kSerge, closing, "sync-4");
    ASSERT_EQ(replay.status, 200) << replay.body;
    EXPECT_EQ(idOf(replay), idOf(first));
    // One monitoring line, completed, with offline_unverified as its start check.
    auto lines = monitored(str(s.at("id")), date);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("status"), "completed");
    EXPECT_EQ(lines[0].at("startCheckStatus"), "offline_unverified");
    // The stored session holds the closing record's lesson text and arrival time and one
    // attendance per roster student.
    auto read = GET("/api/sessions/" + idOf(first), kSerge).json();
    EXPECT_EQ(read.at("lessonContent"), "Les forces");
    EXPECT_EQ(str(read.at("teacherArrivalTime")), date + "T11:02:00");
    EXPECT_EQ(read.at("attendances").as_array().size(), students.size());
    // Changes made offline on a third device after the close are refused, not merged into it.
    EXPECT_EQ(SEND("POST", "/api/sessions/sync", kSerge, record("client-c", "in_progress", 1), "sync-5").status, 409);
}

// The cancellation is written straight into cancelled_occurrences, with a fixed created_at of 0,
// for a Wednesday with no session, so no request flow is involved; the teacher's start, a staff
// start and an offline record must all get 409.
TEST_F(Sessions, ACancelledOccurrenceCannotStart) {
    auto s = slot(3, "11:00");
    const std::string date = "2026-12-30";  // a Wednesday without session
    sql("INSERT INTO cancelled_occurrences (school_id, timetable_entry_id, session_date, reason, created_at) "
        "VALUES (1, $1, $2, 'Grève', 0)",
        {std::int64_t{std::stoll(str(s.at("id")))}, date}, *clocked);
    struct Case {
        const char* what;
        const char* who;
        std::string target;
        bj::object body;
    };
    const Case cases[] = {
        {"teacher's start", kSerge, "/api/sessions/start", {{"timetableId", s.at("id")}, {"sessionDate", date}}},
        {"start on behalf", kSupervisor, "/api/sessions/start-on-behalf",
         {{"timetableId", s.at("id")}, {"sessionDate", date}, {"teacherArrivalTime", date + "T11:00:00"}}},
        {"offline session", kSerge, "/api/sessions/sync",
         {{"sessions", bj::array{bj::object{{"clientId", "client-cancelled"}, {"timetableId", s.at("id")},
                                            {"sessionDate", date}, {"status", "in_progress"}, {"attendances", bj::array{}}}}}}},
    };
    for (const auto& c : cases) {
        auto r = SEND("POST", c.target, c.who, c.body);
        EXPECT_EQ(r.status, 409) << c.what << ": " << r.body;
    }
    // Two separate reads, each of which must see exactly one line for the date, with status
    // cancelled, although no session was ever made.
    EXPECT_TRUE(monitored(str(s.at("id")), date).size() == 1u && monitored(str(s.at("id")), date)[0].at("status") == "cancelled");
}

// All five dates fail validation with 422, the wrong weekday and the future date even for a real
// slot; an unknown timetable id is a 404 instead, so a bad id is told apart from a bad date.
TEST_F(Sessions, AStartNeedsTheSlotsDayNotLaterThanToday) {
    auto s = slot(3, "11:00");
    struct Case {
        const char* date;
        int status;
    };
    const Case cases[] = {{"2027-02-04", 422},  // a Thursday
                          {"2027-02-10", 422},  // next Wednesday, not yet
                          {"2027-02-31", 422},
                          {"03/02/2027", 422},
                          {"2026-08-26", 422}};  // a Wednesday before the school year began
    for (const auto& c : cases) {
        auto r = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", s.at("id")}, {"sessionDate", c.date}});
        EXPECT_EQ(r.status, c.status) << c.date << ": " << r.body;
    }
    EXPECT_EQ(SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", "999999"}, {"sessionDate", "2027-02-03"}}).status,
              404);
}

// The start on behalf refuses a bad arrival time (hour 24, minute 61) with 422, and unlike the
// teacher's start it does not hand back an existing session: a second call under a new key gets
// 409, not 200.
TEST_F(Sessions, AStartOnBehalfIsRefusedOnceTheSessionExists) {
    auto s = slot(3, "09:00");  // the demo's lesson under way
    bj::object body{{"timetableId", s.at("id")}, {"sessionDate", "2027-02-03"}, {"teacherArrivalTime", "2027-02-03T09:05:00"}};
    auto bad = body;
    bad["teacherArrivalTime"] = "2027-02-03T24:61:00";
    EXPECT_EQ(SEND("POST", "/api/sessions/start-on-behalf", kSupervisor, bad).status, 422);
    auto first = SEND("POST", "/api/sessions/start-on-behalf", kSupervisor, body, "behalf-1");
    ASSERT_EQ(first.status, 201) << first.body;
    auto again = SEND("POST", "/api/sessions/start-on-behalf", kSupervisor, body, "behalf-2");
    EXPECT_EQ(again.status, 409) << again.body;
    // The teacher finds it with his arrival locked: the same value passes, another is refused.
    auto mine = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", s.at("id")}, {"sessionDate", "2027-02-03"}});
    ASSERT_EQ(mine.status, 200) << mine.body;
    EXPECT_EQ(mine.json().at("startTimeLocked"), true);
    EXPECT_EQ(mine.json().at("teacherArrivalTime"), "2027-02-03T09:05:00");
    auto id = str(mine.json().at("id"));
    // A PATCH that repeats the locked arrival is accepted and one that changes it gets 409.
    EXPECT_EQ(SEND("PATCH", "/api/sessions/" + id, kSerge, bj::object{{"teacherArrivalTime", "2027-02-03T09:05:00"}}).status, 200);
    EXPECT_EQ(SEND("PATCH", "/api/sessions/" + id, kSerge, bj::object{{"teacherArrivalTime", "2027-02-03T09:00:00"}}).status, 409);
    // The monitoring line records the staff start and, in startedBy, the full name of the staff
    // member who made it.
    auto line = monitored(str(s.at("id")), "2027-02-03");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].at("startCheckStatus"), "started_by_staff");
    EXPECT_EQ(line[0].at("startedBy"), "Koffi Ahouansou");
    // The direction finds it among the flagged sessions, with the check's label.
    auto flagged = GET("/api/schools/1/session-control/flagged-sessions", kDirector);
    ASSERT_EQ(flagged.status, 200) << flagged.body;
    auto flaggedAnswer = flagged.json();
    // flaggedAnswer is kept in a named variable so the pointer into its items stays valid after
    // the loop; iterating a temporary would leave found dangling.
    const bj::object* found = nullptr;
    for (const auto& f : flaggedAnswer.at("items").as_array())
        if (str(f.at("id")) == id) found = &f.as_object();
    ASSERT_NE(found, nullptr) << flagged.body;
    EXPECT_EQ(found->at("startCheckStatus"), "started_by_staff");
    EXPECT_EQ(found->at("startCheckLabel"), "Démarrée par le personnel");
    EXPECT_EQ(found->at("endCheckStatus"), "not_checked");
    EXPECT_EQ(found->at("scheduledStartTime"), "09:00");
    EXPECT_EQ(found->at("startQrDisplay"), nullptr);
    // A teacher may not start on behalf of anyone.
    EXPECT_EQ(SEND("POST", "/api/sessions/start-on-behalf", kSerge, body).status, 403);
}

// Tuesday's slot on a January date is used; either 200 or 201 is accepted so the test passes
// whether or not a session for that date already exists in the shared database.
TEST_F(Sessions, ATeacherCannotTouchAnotherTeachersSession) {
    // The secretary also teaches in the school, without this slot.
    sql("INSERT INTO membership_roles (membership_id, role) SELECT m.id, 'ROLE_TEACHER' FROM memberships m "
        "JOIN users u ON u.id = m.user_id WHERE u.email = 'secretaire@lauriers.test' AND m.school_id = 1 "
        "ON CONFLICT DO NOTHING", {}, *clocked);
    auto s = slot(2, "09:00");  // Tuesday, on a date before the demo's sessions
    auto started = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", s.at("id")}, {"sessionDate", "2027-01-12"}});
    ASSERT_TRUE(started.status == 200 || started.status == 201) << started.body;
    auto id = str(started.json().at("id"));
    auto student = roster(s).at(0);
    struct Case {
        const char* method;
        std::string target;
        bj::value body;
    };
    // Reading the session, editing it, its roll call and its program items, starting or syncing
    // the same occurrence, and reading the teacher's completed history; each must be 403 for both
    // outsiders.
    const Case cases[] = {
        {"GET", "/api/sessions/" + id, nullptr},
        {"PATCH", "/api/sessions/" + id, bj::object{{"lessonContent", "pris"}}},
        {"PATCH", "/api/sessions/" + id + "/attendances",
         bj::object{{"attendances", bj::array{bj::object{{"studentId", student}, {"status", "absent"}}}}}},
        {"PUT", "/api/sessions/" + id + "/program-items", bj::object{{"itemIds", bj::array{"1"}}}},
        {"POST", "/api/sessions/start", bj::object{{"timetableId", s.at("id")}, {"sessionDate", "2027-01-12"}}},
        {"POST", "/api/sessions/sync",
         bj::object{{"sessions", bj::array{bj::object{{"clientId", "intrus"}, {"timetableId", s.at("id")},
                                                      {"sessionDate", "2027-01-12"}, {"status", "in_progress"},
                                                      {"attendances", bj::array{}}}}}}},
        {"GET", "/api/sessions/completed?membershipId=" + membership(), nullptr},
    };
    for (const char* who : {"secretaire@lauriers.test", kHorizon}) {
        for (const auto& c : cases) {
            auto r = c.method == std::string("GET") ? GET(c.target, who) : SEND(c.method, c.target, who, c.body);
            EXPECT_EQ(r.status, 403) << who << " " << c.method << " " << c.target << ": " << r.body;
        }
    }
    // The session is still empty for its owner, so none of the refused writes landed.
    auto after = GET("/api/sessions/" + id, kSerge).json();
    EXPECT_EQ(after.at("lessonContent"), "");
    EXPECT_TRUE(after.at("attendances").as_array().empty());
}

// The session id is taken from school 1's monitoring list for the start week, which the demo data
// fills.
TEST_F(Sessions, OneSchoolsSessionsAreInvisibleToAnother) {
    auto s = slot(1, "08:00");  // Monday, held by the demo
    auto lauriers = GET("/api/schools/1/sessions?from=2027-02-01&to=2027-02-07", kDirector);
    ASSERT_EQ(lauriers.status, 200) << lauriers.body;
    ASSERT_FALSE(lauriers.json().at("items").as_array().empty());
    auto id = str(lauriers.json().at("items").at(0).at("id"));
    // Horizon's director and teacher: the context offers Horizon only, Lauriers answers 403.
    auto context = GET("/api/session-monitoring/context", kHorizon).json();
    ASSERT_EQ(context.at("schools").as_array().size(), 1u);
    EXPECT_EQ(context.at("schools").at(0).at("id"), "2");
    // Reads of school 1's sessions, of one of its sessions and of a class roster, and a start on
    // behalf for one of its slots, all get 403.
    EXPECT_EQ(GET("/api/schools/1/sessions?from=2027-02-01&to=2027-02-07", kHorizon).status, 403);
    EXPECT_EQ(GET("/api/sessions/" + id, kHorizon).status, 403);
    EXPECT_EQ(GET("/api/classrooms/" + str(s.at("classroom").at("id")) + "/students", kHorizon).status, 403);
    EXPECT_EQ(SEND("POST", "/api/sessions/start-on-behalf", kHorizon,
                   bj::object{{"timetableId", s.at("id")}, {"sessionDate", "2027-01-25"}, {"teacherArrivalTime", "08:00"}})
                  .status,
              403);
    std::set<std::string> lauriersIds;
    for (auto& l : items(lauriers)) lauriersIds.insert(str(l.at("id")));
    auto horizon = GET("/api/schools/2/sessions?from=2027-02-01&to=2027-02-07", kHorizon);
    ASSERT_EQ(horizon.status, 200) << horizon.body;
    // No id from school 1's list may appear in school 2's list for the same week.
    for (auto& l : items(horizon)) EXPECT_FALSE(lauriersIds.count(str(l.at("id"))));
    // The supervisor follows Lauriers, may start on behalf there, and reads the teacher's history.
    auto mine = GET("/api/session-monitoring/context", kSupervisor).json();
    EXPECT_EQ(mine.at("canStartOnBehalf"), true);
    // The week must hold at least one session, and totalPresent must equal the sum of present
    // counts over the listed items.
    auto history = GET("/api/sessions/completed?membershipId=" + membership() + "&from=2027-01-25&to=2027-01-31", kSupervisor);
    ASSERT_EQ(history.status, 200) << history.body;
    auto stats = history.json().at("statistics");
    EXPECT_GT(stats.at("sessionCount").as_int64(), 0);
    std::int64_t present = 0;
    for (auto& i : items(history)) present += i.at("attendance").at("present").as_int64();
    EXPECT_EQ(stats.at("totalPresent").as_int64(), present);
}

// The clock is set just before local midnight so that today, the week and each slot's date must be
// computed in the school's zone, not in UTC.
TEST_F(Sessions, TheDashboardWeekAndTodaysSlotsFollowTheSchoolsToday) {
    // Monday 8 February, 23:30 UTC: already Tuesday 00:30 in Porto-Novo.
    clocked->setClock("2027-02-08T23:30:00Z");
    auto d = dashboard();
    EXPECT_EQ(d.at("today"), "2027-02-09");
    EXPECT_EQ(d.at("week").at("from"), "2027-02-08");
    EXPECT_EQ(d.at("week").at("to"), "2027-02-14");
    for (auto& s : d.at("timetable").as_array()) {
        auto day = s.at("dayOfWeek").as_int64();
        char expected[16];
        // Each slot's date is the week's Monday, the 8th, plus its dayOfWeek minus one: 7 + day
        // gives the 8th for Monday (1) and the 14th for Sunday (7).
        std::snprintf(expected, sizeof expected, "2027-02-%02d", static_cast<int>(7 + day));
        EXPECT_EQ(str(s.at("sessionDate")), std::string(expected));
    }
    // Tuesday's lesson is today's: it starts; Wednesday's is still to come.
    auto tuesday = slot(2, "09:00"), wednesday = slot(3, "11:00");
    // The Tuesday start passes at 00:30 local, so a start on the slot's day is allowed before its
    // hour; the Wednesday one is for a future date and gets 422.
    auto t = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", tuesday.at("id")}, {"sessionDate", "2027-02-09"}});
    EXPECT_EQ(t.status, 201) << t.body;
    auto w = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", wednesday.at("id")}, {"sessionDate", "2027-02-10"}});
    EXPECT_EQ(w.status, 422) << w.body;
    EXPECT_EQ(slot(2, "09:00").at("session").at("id"), t.json().at("id"));
    // Sunday 14 February 23:30 UTC is Monday 15 in Porto-Novo: a new week.
    clocked->setClock("2027-02-14T23:30:00Z");
    auto next = dashboard();
    EXPECT_EQ(next.at("today"), "2027-02-15");
    EXPECT_EQ(next.at("week").at("from"), "2027-02-15");
    EXPECT_TRUE(slot(2, "09:00").at("session").is_null());
}

}  // namespace

// A joint course is held once: started from any of its slots, it is the main slot's session, and its
// roll call covers every class of the course.
TEST_F(Sessions, AJointCourseHasOneSessionForAllItsClasses) {
    // The admin account makes every call here, reading the classes' timetables and starting the
    // session.
    auto admin = token("admin@norbela.test");
    std::string guestSlot, mainSlot, guestClass, mainClass;
    auto classes = get("/api/schools/1/classrooms", admin, *clocked);
    ASSERT_EQ(classes.status, 200) << classes.body;
    // Scans every class of school 1 for the first slot marked as a guest of a joint course; its
    // class is the guest class and the first jointWith entry the main class.
    for (auto& c : items(classes)) {
        auto week = get("/api/classrooms/" + str(c.at("id")) + "/timetables", admin, *clocked);
        for (auto& s : items(week))
            if (s.at("joint").is_object() && s.at("joint").at("isGuest") == true && guestSlot.empty()) {
                guestSlot = str(s.at("id"));
                guestClass = str(c.at("id"));
                mainClass = str(s.at("jointWith").at(0).at("id"));
            }
    }
    ASSERT_FALSE(guestSlot.empty()) << "the demo has a joint course";
    auto guestWeek = get("/api/classrooms/" + guestClass + "/timetables", admin, *clocked);
    bj::object guest;
    for (auto& s : items(guestWeek))
        if (str(s.at("id")) == guestSlot) guest = s.as_object();
    // The main slot is the main class's slot on the same day at the same start time as the guest
    // slot.
    for (auto& s : items(get("/api/classrooms/" + mainClass + "/timetables", admin, *clocked)))
        if (s.at("dayOfWeek") == guest.at("dayOfWeek") && s.at("startTime") == guest.at("startTime")) mainSlot = str(s.at("id"));
    ASSERT_FALSE(mainSlot.empty());
    // The last such weekday up to today (Wednesday 3 February 2027).
    const char* dates[] = {"2027-02-01", "2027-02-02", "2027-02-03", "2027-01-28", "2027-01-29", "2027-01-30", "2027-01-31"};
    std::string date = dates[guest.at("dayOfWeek").as_int64() - 1];

    // Started from the guest slot the answer is the main slot's session in the main class; started
    // again from the main slot it is found with 200 and the same id.
    auto fromGuest = send("POST", "/api/sessions/start", admin, json(bj::object{{"timetableId", guestSlot}, {"sessionDate", date}}),
                          {}, *clocked);
    ASSERT_EQ(fromGuest.status, 201) << fromGuest.body;
    EXPECT_EQ(str(fromGuest.json().at("timetableId")), mainSlot);
    EXPECT_EQ(str(fromGuest.json().at("classroomId")), mainClass);
    auto fromMain = send("POST", "/api/sessions/start", admin, json(bj::object{{"timetableId", mainSlot}, {"sessionDate", date}}),
                         {}, *clocked);
    ASSERT_EQ(fromMain.status, 200) << fromMain.body;
    EXPECT_EQ(fromMain.json().at("id"), fromGuest.json().at("id"));

    auto count = [&](const std::string& target) { return items(get(target, admin, *clocked)).size(); };
    // With the guest slot's timetableId, the guest class's roster counts the pupils of both
    // classes, equal to the two rosters added, which holds while no pupil is in both classes.
    auto both = count("/api/classrooms/" + guestClass + "/students?timetableId=" + guestSlot);
    EXPECT_EQ(both, count("/api/classrooms/" + guestClass + "/students") + count("/api/classrooms/" + mainClass + "/students"));
    EXPECT_GT(both, 0u);
    // Monitoring filtered on the guest class finds the course too.
    auto lines = get("/api/schools/1/sessions?from=" + date + "&to=" + date + "&classroomId=" + guestClass, admin, *clocked);
    bool found = false;
    for (auto& l : items(lines)) found |= l.at("id") == fromGuest.json().at("id");
    EXPECT_TRUE(found) << lines.body;
}

// The roll call: a late time only while late; a student outside the class is refused; an offline
// record's unknown students are skipped without losing the rest.
TEST_F(Sessions, TheRollCallKeepsALateTimeOnlyWhileLate) {
    // A Friday in January, before the start clock, so the start makes a new session (201).
    auto s = slot(5, "10:00");  // Friday
    const std::string date = "2027-01-08";
    auto started = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", s.at("id")}, {"sessionDate", date}});
    ASSERT_EQ(started.status, 201) << started.body;
    auto id = str(started.json().at("id"));
    auto student = roster(s).at(0);
    // Sends one attendance for the first roster student, setting studentId on the given fields.
    auto mark = [&](bj::object a) {
        a["studentId"] = student;
        return SEND("PATCH", "/api/sessions/" + id + "/attendances", kSerge, bj::object{{"attendances", bj::array{a}}});
    };
    // Returns the student's lateArrivalTime from the reply, or the string "absent" when the
    // student has no attendance, a value no step expects.
    auto lateOf = [&](const Reply& r) {
        auto body = r.json();
        for (auto& a : body.at("attendances").as_array())
            if (str(a.at("studentId")) == student) return a.at("lateArrivalTime");
        return bj::value("absent");
    };
    struct Step {
        bj::object body;
        bj::value late;
    };
    // Steps in order: late at 10:10 sets the time; late again without a time keeps it; present
    // with a time clears it to null; late with a new time and a comment sets 10:25.
    const Step steps[] = {
        {{{"status", "late"}, {"lateArrivalTime", "10:10"}}, "10:10"},
        {{{"status", "late"}}, "10:10"},  // "Retard" chosen again keeps the time
        {{{"status", "present"}, {"lateArrivalTime", "10:20"}}, nullptr},
        {{{"status", "late"}, {"lateArrivalTime", "10:25"}, {"comment", "Bus en retard"}}, "10:25"},
    };
    for (const auto& step : steps) {
        auto r = mark(step.body);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(lateOf(r), step.late) << json(step.body);
    }
    EXPECT_EQ(mark({{"status", "late"}, {"lateArrivalTime", "25:00"}}).status, 422);
    EXPECT_EQ(mark({{"status", "unmarked"}}).status, 422);
    // A student of another class (3e A's Monday lesson) is not on this roll call.
    auto other = roster(slot(1, "08:00")).at(0);
    auto outsider = SEND("PATCH", "/api/sessions/" + id + "/attendances", kSerge,
                         bj::object{{"attendances", bj::array{bj::object{{"studentId", other}, {"status", "present"}}}}});
    EXPECT_EQ(outsider.status, 422) << outsider.body;
    // Sent offline with the same outsider, the record keeps the rest.
    bj::object record{{"clientId", "client-roll"}, {"timetableId", s.at("id")}, {"sessionDate", date}, {"status", "in_progress"},
                      {"attendances", bj::array{bj::object{{"studentId", other}, {"status", "present"}},
                                                bj::object{{"studentId", student}, {"status", "absent"}}}}};
    // The offline record skips the outsider and stores the known student's absent mark: the roll
    // call then holds one attendance, absent, with its earlier late time cleared.
    auto synced = SEND("POST", "/api/sessions/sync", kSerge, bj::object{{"sessions", bj::array{record}}});
    ASSERT_EQ(synced.status, 200) << synced.body;
    auto read = GET("/api/sessions/" + id, kSerge);
    ASSERT_EQ(read.json().at("attendances").as_array().size(), 1u);
    EXPECT_EQ(read.json().at("attendances").at(0).at("status"), "absent");
    EXPECT_TRUE(read.json().at("attendances").at(0).at("lateArrivalTime").is_null());
}

// A sub-group's lesson calls the roll of the students placed in that sub-group only.
TEST_F(Sessions, ASubGroupSlotsRollCallIsItsGroup) {
    // Finds the first slot of school 1 that belongs to a sub-group, with its class and group.
    auto admin = token("admin@norbela.test");
    std::string classId, slotId, groupId;
    for (auto& c : items(get("/api/schools/1/classrooms", admin, *clocked))) {
        for (auto& s : items(get("/api/classrooms/" + str(c.at("id")) + "/timetables", admin, *clocked)))
            if (s.at("group").is_object() && slotId.empty()) {
                classId = str(c.at("id"));
                slotId = str(s.at("id"));
                groupId = str(s.at("group").at("id"));
            }
    }
    ASSERT_FALSE(slotId.empty()) << "the demo has a sub-group slot";
    auto whole = items(get("/api/classrooms/" + classId + "/students", admin, *clocked));
    ASSERT_GE(whole.size(), 3u);
    // The first two registrations are placed in the slot's group and the third in none (null); the
    // director saves the placement for the class.
    bj::array placing{bj::object{{"registrationId", whole[0].at("registrationId")}, {"groupId", groupId}},
                      bj::object{{"registrationId", whole[1].at("registrationId")}, {"groupId", groupId}},
                      bj::object{{"registrationId", whole[2].at("registrationId")}, {"groupId", nullptr}}};
    auto placed = send("PUT", "/api/classrooms/" + classId + "/group-students", token(kDirector),
                       json(bj::object{{"assignments", placing}}), {}, *clocked);
    ASSERT_EQ(placed.status, 200) << placed.body;
    std::set<std::string> inGroup, called;
    // The expected set comes from the placements as stored, not from the three sent, so the roll
    // call must equal the whole group as the class lists it.
    for (auto& p : items(get("/api/classrooms/" + classId + "/group-students", admin, *clocked)))
        if (p.at("groupId").is_string() && str(p.at("groupId")) == groupId) inGroup.insert(str(p.at("registrationId")));
    for (auto& st : items(get("/api/classrooms/" + classId + "/students?timetableId=" + slotId, admin, *clocked)))
        called.insert(str(st.at("registrationId")));
    // Equal sets, holding the first placed pupil and not the one left out of any group.
    EXPECT_EQ(called, inGroup);
    EXPECT_TRUE(called.count(str(whole[0].at("registrationId"))));
    EXPECT_FALSE(called.count(str(whole[2].at("registrationId"))));
}

namespace {

// The phone's scan of the school screen's code. Les Lauriers (school 1) has its position (6.503821,
// 2.623456), a radius of 250 m, position detection on and an authorised screen, "Tablette accueil".
class Scans : public Sessions {
protected:
    // strptime fills the fields and timegm reads them as UTC, so the test machine's zone does not
    // shift the instant a code is made for.
    static std::int64_t unixOf(const std::string& iso) {
        std::tm tm{};
        strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
        return timegm(&tm);
    }
    // The code the school's screen shows at `iso` (UTC).
    std::string code(const std::string& iso) {
        // Reads school 1's stored secret and the id of its active screen, taking the first row of
        // each, then builds the payload for school 1 at that instant.
        auto stored = sql("SELECT qr_secret FROM session_control_settings WHERE school_id = 1", {}, *clocked).first().text(0);
        auto secret = norbela::sealed::unseal(kJwtSecret, stored).value_or(stored);  // a row of before the seal is plain
        auto screen = sql("SELECT id FROM qr_display_devices WHERE school_id = 1 AND status = 'active'", {}, *clocked)
                          .first().integer(0);
        return norbela::presence::makePayload(secret, 1, screen, unixOf(iso));
    }
    // The slot's sessionDate comes from the dashboard at the current clock, so the scan names the
    // occurrence of the current week.
    bj::object body(const bj::object& s, const std::string& action, const std::string& payload) {
        return bj::object{{"timetableId", s.at("id")}, {"sessionDate", s.at("sessionDate")}, {"action", action},
                          {"payload", payload}};
    }
    // An empty object means the session is not in the director's flagged list.
    bj::object flagged(const bj::value& sessionId) {
        auto r = GET("/api/schools/1/session-control/flagged-sessions", kDirector);
        EXPECT_EQ(r.status, 200) << r.body;
        for (auto& f : items(r))
            if (f.at("id") == sessionId) return f.as_object();
        return {};
    }
    // Latitude first, then longitude, as the case tables index them.
    static constexpr double kNear[2] = {6.504, 2.6235};  // 20 m from the school
    static constexpr double kFar[2] = {6.6, 2.623456};   // 10695 m north
};

TEST_F(Scans, TheCurrentCodeStartsTheLessonAndAFarCloseIsFlaggedWithItsScreen) {
    const std::string now = "2027-03-22T06:50:00Z";  // Monday, 07:50 in Porto-Novo
    clocked->setClock(now);
    auto s = slot(1, "08:00");
    ASSERT_EQ(str(s.at("sessionDate")), "2027-03-22");

    // A code two steps old is refused and starts nothing.
    auto stale = SEND("POST", "/api/sessions/scan", kSerge, body(s, "start", code("2027-03-22T06:49:00Z")));
    EXPECT_EQ(stale.status, 422) << stale.body;
    EXPECT_TRUE(stale.json().at("message").is_string());
    EXPECT_TRUE(monitored(str(s.at("id")), "2027-03-22").empty());
    // A teacher of another school cannot scan for Serge's slot, even with the right code.
    auto other = SEND("POST", "/api/sessions/scan", kHorizon, body(s, "start", code(now)));
    EXPECT_EQ(other.status, 403) << other.body;
    EXPECT_TRUE(monitored(str(s.at("id")), "2027-03-22").empty());

    auto start = body(s, "start", code(now));
    start["latitude"] = kNear[0];
    start["longitude"] = kNear[1];
    auto started = SEND("POST", "/api/sessions/scan", kSerge, start);
    ASSERT_EQ(started.status, 201) << started.body;
    auto id = started.json().at("id");
    EXPECT_EQ(started.json().at("startCheckStatus"), "qr_verified");
    EXPECT_EQ(started.json().at("startCheckLabel"), "QR vérifié");
    EXPECT_EQ(started.json().at("startTimeLocked"), true);
    // The arrival is the scan's local time: 06:50 UTC gives 07:50 at UTC+1, and it is locked
    // because it came from a scan.
    EXPECT_EQ(started.json().at("teacherArrivalTime"), "2027-03-22T07:50:00");
    // Scanned again, the same session is answered.
    auto again = SEND("POST", "/api/sessions/scan", kSerge, start);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json().at("id"), id);

    // The close by scan follows the normal close's rules: the roll call first.
    const std::string later = "2027-03-22T09:00:00Z";  // 10:00 in Porto-Novo
    clocked->setClock(later);
    auto close = body(s, "close", code(later));
    close["latitude"] = kFar[0];
    close["longitude"] = kFar[1];
    // The far close is refused with 422 while the roll call and lesson content are missing; once
    // both are in, the same scan closes with 200 and departure 10:00 local, and another close scan
    // gets 409.
    auto early = SEND("POST", "/api/sessions/scan", kSerge, close);
    EXPECT_EQ(early.status, 422) << early.body;
    auto sid = str(id);
    bj::array marks;
    for (auto& st : roster(s)) marks.push_back(bj::object{{"studentId", st}, {"status", "present"}});
    ASSERT_EQ(SEND("PATCH", "/api/sessions/" + sid + "/attendances", kSerge, bj::object{{"attendances", marks}}).status, 200);
    ASSERT_EQ(SEND("PATCH", "/api/sessions/" + sid, kSerge, bj::object{{"lessonContent", "La loi d'Ohm"}}).status, 200);
    auto closed = SEND("POST", "/api/sessions/scan", kSerge, close);
    ASSERT_EQ(closed.status, 200) << closed.body;
    EXPECT_EQ(closed.json().at("status"), "completed");
    EXPECT_EQ(closed.json().at("teacherDepartureTime"), "2027-03-22T10:00:00");
    EXPECT_EQ(SEND("POST", "/api/sessions/scan", kSerge, close).status, 409);

    // The start was in zone, but the far close puts the session in the flagged list, with the end
    // check, its distance in metres and the screen for both scans.
    auto f = flagged(id);
    ASSERT_FALSE(f.empty()) << "the far close is flagged";
    EXPECT_EQ(f.at("startCheckStatus"), "qr_verified");
    EXPECT_EQ(f.at("endCheckStatus"), "qr_verified_out_of_zone");
    EXPECT_EQ(f.at("endCheckLabel"), "QR valide, hors zone");
    EXPECT_EQ(f.at("endDistanceMeters").as_int64(), 10695);
    EXPECT_EQ(f.at("startQrDisplay").at("label"), "Tablette accueil");
    EXPECT_EQ(f.at("endQrDisplay").at("label"), "Tablette accueil");
}

TEST_F(Scans, TheStartCheckFollowsTheCodeAndThePosition) {
    // One start per row, each on a slot and day of its own, so every row makes a new session;
    // scanned chooses the scan route with a current code or the plain start, and a null position
    // sends no coordinates.
    struct Case {
        const char* clock;  // a morning of the day, UTC
        int day;
        const char* start;
        bool scanned;
        const double* position;
        const char* status;
        std::int64_t distance;  // in the flagged list; -1: not flagged, 0: flagged without distance
    };
    // Across the rows: a scan in zone is clean and unflagged; a scan without a position or far
    // away is flagged; a plain start is in_zone when near, out_of_zone when far and
    // gps_unavailable without a position, and only the near one stays unflagged.
    const Case cases[] = {
        {"2027-03-23T06:00:00Z", 2, "09:00", true, kNear, "qr_verified", -1},
        {"2027-03-23T06:00:00Z", 2, "11:00", true, nullptr, "qr_verified_no_gps", 0},
        {"2027-03-25T06:00:00Z", 4, "13:00", true, kFar, "qr_verified_out_of_zone", 10695},
        {"2027-03-26T06:00:00Z", 5, "10:00", false, kFar, "out_of_zone", 10695},
        {"2027-03-29T06:00:00Z", 1, "08:00", false, nullptr, "gps_unavailable", 0},
        {"2027-03-29T06:00:00Z", 1, "15:00", false, kNear, "in_zone", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " " + c.start);
        clocked->setClock(c.clock);
        auto s = slot(c.day, c.start);
        auto b = c.scanned ? body(s, "start", code(c.clock))
                           : bj::object{{"timetableId", s.at("id")}, {"sessionDate", s.at("sessionDate")}};
        if (c.position) {
            b["latitude"] = c.position[0];
            b["longitude"] = c.position[1];
        }
        // A start from the desktop is never refused for its position nor for a missing scan.
        auto r = SEND("POST", c.scanned ? "/api/sessions/scan" : "/api/sessions/start", kSerge, b);
        ASSERT_EQ(r.status, 201) << r.body;
        EXPECT_EQ(r.json().at("startCheckStatus"), c.status);
        // Only a scanned start locks the arrival time.
        EXPECT_EQ(r.json().at("startTimeLocked"), c.scanned);
        auto f = flagged(r.json().at("id"));
        if (c.distance < 0) {
            EXPECT_TRUE(f.empty());
            continue;
        }
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(f.at("startCheckStatus"), c.status);
        // A flagged start without a position has a null distance, a far one the 10695 m from the
        // school.
        if (c.distance) EXPECT_EQ(f.at("startDistanceMeters").as_int64(), c.distance);
        else EXPECT_TRUE(f.at("startDistanceMeters").is_null());
        // The screen is recorded exactly when the start was scanned.
        EXPECT_EQ(f.at("startQrDisplay").is_null(), !c.scanned);
    }
}

TEST_F(Scans, APositionIsBothCoordinatesWithinTheirRangesAndACodeServesOnlyToday) {
    clocked->setClock("2027-03-30T06:00:00Z");  // Tuesday
    auto s = slot(2, "09:00");
    struct Case { bj::object extra; int status; };
    // Latitude alone and an out-of-range latitude are 422; a latitude sent as a string is a type
    // error, 400.
    const Case cases[] = {
        {{{"latitude", 6.5}}, 422},
        {{{"latitude", 91.0}, {"longitude", 2.6}}, 422},
        {{{"latitude", "6.5"}, {"longitude", 2.6}}, 400},
    };
    for (const auto& c : cases) {
        auto b = body(s, "start", code("2027-03-30T06:00:00Z"));
        for (auto& kv : c.extra) b[kv.key()] = kv.value();
        EXPECT_EQ(SEND("POST", "/api/sessions/scan", kSerge, b).status, c.status) << json(b);
    }
    // The action open is refused with 422 though the code is current.
    auto wrong = body(s, "open", code("2027-03-30T06:00:00Z"));
    EXPECT_EQ(SEND("POST", "/api/sessions/scan", kSerge, wrong).status, 422);
    // A code scanned for a lesson of another day is refused.
    clocked->setClock("2027-03-31T06:00:00Z");
    EXPECT_EQ(SEND("POST", "/api/sessions/scan", kSerge, body(s, "start", code("2027-03-31T06:00:00Z"))).status, 422);
    EXPECT_TRUE(monitored(str(s.at("id")), "2027-03-30").empty());
}

TEST_F(Scans, ASecretStoredInTheClearBeforeTheSealStillVerifies) {
    const std::string now = "2027-04-12T06:50:00Z";  // Monday, 07:50 in Porto-Novo
    clocked->setClock(now);
    auto s = slot(1, "08:00");
    // The sealed secret is saved, a plain value put in its place, and the saved row put back
    // before the result is checked, so later tests in the suite find the secret as it was.
    auto sealedRow = sql("SELECT qr_secret FROM session_control_settings WHERE school_id = 1", {}, *clocked).first().text(0);
    sql("UPDATE session_control_settings SET qr_secret = $1 WHERE school_id = 1", {std::string(64, 'a')}, *clocked);
    // code falls back through value_or to the plain column value, so the server must accept a code
    // made from a secret that was never sealed.
    auto started = SEND("POST", "/api/sessions/scan", kSerge, body(s, "start", code(now)));
    sql("UPDATE session_control_settings SET qr_secret = $1 WHERE school_id = 1", {sealedRow}, *clocked);
    EXPECT_EQ(started.status, 201) << started.body;
}

TEST_F(Scans, AScanAfterADesktopStartVerifiesItButNeverRewritesAStaffStart) {
    const std::string now = "2027-04-05T06:00:00Z";  // Monday
    clocked->setClock(now);
    auto own = slot(1, "08:00");
    auto desk = SEND("POST", "/api/sessions/start", kSerge,
                     bj::object{{"timetableId", own.at("id")}, {"sessionDate", own.at("sessionDate")}});
    ASSERT_EQ(desk.status, 201) << desk.body;
    EXPECT_EQ(desk.json().at("startCheckStatus"), "gps_unavailable");
    EXPECT_FALSE(flagged(desk.json().at("id")).empty());
    auto scan = body(own, "start", code(now));
    scan["latitude"] = kNear[0];
    scan["longitude"] = kNear[1];
    // Scanning after the desktop start returns the same session with 200 and raises its check to
    // qr_verified, which takes it off the flagged list.
    auto verified = SEND("POST", "/api/sessions/scan", kSerge, scan);
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(verified.json().at("id"), desk.json().at("id"));
    EXPECT_EQ(verified.json().at("startCheckStatus"), "qr_verified");
    EXPECT_TRUE(flagged(desk.json().at("id")).empty());

    auto staff = slot(1, "15:00");
    // The staff start gives a bare time, 07:05, which the reply later shows joined to the session
    // date; the teacher's scan after it answers 200 but keeps started_by_staff and that arrival.
    auto behalf = SEND("POST", "/api/sessions/start-on-behalf", kDirector,
                       bj::object{{"timetableId", staff.at("id")}, {"sessionDate", staff.at("sessionDate")},
                                  {"teacherArrivalTime", "07:05"}});
    ASSERT_EQ(behalf.status, 201) << behalf.body;
    auto later = SEND("POST", "/api/sessions/scan", kSerge, body(staff, "start", code(now)));
    ASSERT_EQ(later.status, 200) << later.body;
    EXPECT_EQ(later.json().at("startCheckStatus"), "started_by_staff");
    EXPECT_EQ(later.json().at("teacherArrivalTime"), "2027-04-05T07:05:00");
}

}  // namespace
