// Programmes, exercises and punishments over the API: a programme's figures against a hand-computed
// fixture of two sessions, the items a session may name, the punishment follow-up, and who may act
// (a teacher only for his own membership, in the classes and courses he teaches; one school's records
// are closed to another). The server runs on a test clock: Wednesday 3 February 2027, 09:30 in
// Porto-Novo (UTC+1); the demo data is made then.
#include <gtest/gtest.h>

#include <set>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

std::string str(const bj::value& v) { return std::string(v.as_string()); }

class Teaching : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, "2027-02-03T08:30:00Z");
    }
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    static Server* clocked;

    std::string token(const std::string& email) {
        static std::map<std::string, std::string> tokens;
        auto& t = tokens[email];
        if (t.empty()) t = login(email, kPassword, *clocked).token;
        return t;
    }
    Reply GET(const std::string& target, const std::string& who) { return get(target, token(who), *clocked); }
    Reply SEND(const std::string& method, const std::string& target, const std::string& who, const bj::value& body) {
        return send(method, target, token(who), json(body), {}, *clocked);
    }

    static constexpr const char* kSerge = "enseignant@lauriers.test";
    static constexpr const char* kDirector = "directeur@lauriers.test";
    static constexpr const char* kSecretary = "secretaire@lauriers.test";
    static constexpr const char* kHorizon = "enseignant.directeur@horizon.test";  // teacher and director at Horizon

    bj::object dashboard(const std::string& who = kSerge, int school = 1) {
        auto r = GET("/api/dashboard/teacher?schoolId=" + std::to_string(school), who);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    std::string membership(const std::string& who = kSerge, int school = 1) {
        return str(dashboard(who, school).at("membership").at("id"));
    }
    // Serge's whole-class slots (no sub-group, no joint course).
    std::vector<bj::object> plainSlots() {
        std::vector<bj::object> out;
        auto d = dashboard();
        for (auto& s : d.at("timetable").as_array())
            if (s.at("group").is_null() && s.at("joint").is_null()) out.push_back(s.as_object());
        return out;
    }
    std::vector<std::string> roster(const std::string& classId) {
        auto r = GET("/api/classrooms/" + classId + "/students", kDirector);
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<std::string> out;
        auto answer = r.json();
        for (auto& s : answer.at("items").as_array()) out.push_back(str(s.at("id")));
        return out;
    }
    // The class's grading periods of the year, in order (the three terms).
    std::vector<std::string> periods(const std::string& classId) {
        auto r = GET("/api/classrooms/" + classId + "/grading-policy", kSerge);
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<std::string> out;
        auto answer = r.json();
        for (auto& p : answer.at("periods").as_array()) out.push_back(str(p.at("id")));
        return out;
    }
    // A session of the slot on a past date, with the teacher's times (its length in minutes).
    std::string session(const bj::object& slot, const std::string& date, const std::string& from, const std::string& to) {
        auto r = SEND("POST", "/api/sessions/start", kSerge, bj::object{{"timetableId", slot.at("id")}, {"sessionDate", date}});
        EXPECT_TRUE(r.status == 201 || r.status == 200) << r.body;
        auto id = str(r.json().at("id"));
        auto t = SEND("PATCH", "/api/sessions/" + id, kSerge,
                      bj::object{{"teacherArrivalTime", from}, {"teacherDepartureTime", to}});
        EXPECT_EQ(t.status, 200) << t.body;
        return id;
    }
};

Server* Teaching::clocked = nullptr;

// "2026-12-07" of a year, month and day.
std::string isoDate(const std::string& yearMonth, int day) { return yearMonth + (day < 10 ? "-0" : "-") + std::to_string(day); }

const bj::object& child(const bj::value& program, std::size_t chapter, std::optional<std::size_t> item = {}) {
    const auto& c = program.at("items").at(chapter);
    return item ? c.at("children").at(*item).as_object() : c.as_object();
}

// Chapter A (4 h) with items a1, a2; chapter B (2 h) without items; chapter C (no duration) with c1.
// Session 1 (60 min) covers a1 and a2, session 2 a week later (90 min) covers a2 and B.
//  - a1, a2 are done (B, after them, was covered on or after their last session); B is in progress
//    (nothing after it was covered); c1 is pending: 2 of 4 done, 50 %.
//  - hours: each session is shared among the items it covered: a1 30 min, a2 30 + 45, B 45.
//  - A: 1 h 45 of 4 h (44 %) for 100 % of its content: ahead; B: 45 min of 2 h (38 %) for 0 %:
//    behind; the programme: 2 h 30 of 6 h (42 %) for 50 %: on track (within 10 points).
TEST_F(Teaching, ProgressHoursAndPacingFollowTheSessions) {
    std::optional<bj::object> slot;
    for (auto& s : plainSlots()) {
        auto p = GET("/api/classrooms/" + str(s.at("classroom").at("id")) + "/courses/" + str(s.at("course").at("id")) +
                         "/program", kSerge);
        ASSERT_EQ(p.status, 200) << p.body;
        if (p.json().at("program").is_null() && s.at("dayOfWeek").as_int64() <= 6) {
            slot = s;
            break;
        }
    }
    ASSERT_TRUE(slot) << "no slot of a course without programme";
    auto classId = str(slot->at("classroom").at("id")), courseId = str(slot->at("course").at("id"));
    auto created = SEND("POST", "/api/schools/1/classrooms/" + classId + "/courses/" + courseId + "/program", kDirector,
                        bj::object{{"description", nullptr}});
    ASSERT_EQ(created.status, 201) << created.body;
    auto programId = str(created.json().at("id"));
    // A second editor opening at the same time meets the same programme.
    auto again = SEND("POST", "/api/schools/1/classrooms/" + classId + "/courses/" + courseId + "/program", kDirector,
                      bj::object{{"description", nullptr}});
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(str(again.json().at("id")), programId);

    auto add = [&](const std::string& title, bj::value parent) {
        auto r = SEND("POST", "/api/subject-programs/" + programId + "/items", kDirector,
                      bj::object{{"title", title}, {"parentId", parent}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json();
    };
    auto chapterId = [](const bj::value& program, std::size_t i) { return str(program.at("items").at(i).at("id")); };
    auto p = add("  Chapitre A  ", nullptr);
    auto A = chapterId(p, 0);
    add("a1", bj::value(A));
    add("a2", bj::value(A));
    p = add("Chapitre B", nullptr);
    auto B = chapterId(p, 1);
    p = add("Chapitre C", nullptr);
    auto C = chapterId(p, 2);
    p = add("c1", bj::value(C));
    EXPECT_EQ(child(p, 0).at("title"), "Chapitre A");
    auto a1 = str(child(p, 0, 0).at("id")), a2 = str(child(p, 0, 1).at("id")), c1 = str(child(p, 2, 0).at("id"));
    ASSERT_EQ(SEND("PATCH", "/api/program-items/" + A, kDirector, bj::object{{"expectedDuration", 4}}).status, 200);
    ASSERT_EQ(SEND("PATCH", "/api/program-items/" + B, kDirector, bj::object{{"expectedDuration", 2}}).status, 200);
    // An item under an item, a duration on an item or of 0 hours are refused.
    EXPECT_EQ(SEND("POST", "/api/subject-programs/" + programId + "/items", kDirector,
                   bj::object{{"title", "trop profond"}, {"parentId", a1}}).status, 422);
    EXPECT_EQ(SEND("PATCH", "/api/program-items/" + a1, kDirector, bj::object{{"expectedDuration", 3}}).status, 422);
    EXPECT_EQ(SEND("PATCH", "/api/program-items/" + C, kDirector, bj::object{{"expectedDuration", 0}}).status, 422);

    int day = static_cast<int>(slot->at("dayOfWeek").as_int64());
    auto date = [&](int week) { return isoDate("2026-12", 6 + day + 7 * week); };  // 7 December 2026 is a Monday
    auto s1 = session(*slot, date(0), "08:00", "09:00");
    auto s2 = session(*slot, date(1), "10:00", "11:30");
    auto cover = [&](const std::string& s, bj::array ids) {
        auto r = SEND("PUT", "/api/sessions/" + s + "/program-items", kSerge, bj::object{{"itemIds", ids}});
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json();
    };
    cover(s1, {bj::value(a1), bj::value(a2)});
    auto prog = cover(s2, {bj::value(a2), bj::value(B)});
    EXPECT_EQ(str(prog.at("id")), programId);  // the answer is the programme, with its new figures

    struct Expect {
        std::size_t chapter;
        std::optional<std::size_t> item;
        const char* status;
        double hours;
        std::int64_t sessions;
        const char* pacing;  // chapters: expected band, "" for none
    };
    const Expect table[] = {
        {0, 0, "done", 0.5, 1, ""},       {0, 1, "done", 1.25, 2, ""},      {0, {}, "done", 1.75, 2, "ahead"},
        {1, {}, "in_progress", 0.75, 1, "behind"}, {2, 0, "pending", 0, 0, ""}, {2, {}, "pending", 0, 0, ""},
    };
    for (const auto& e : table) {
        const auto& it = child(prog, e.chapter, e.item);
        SCOPED_TRACE(str(it.at("title")));
        EXPECT_EQ(it.at("status"), e.status);
        EXPECT_DOUBLE_EQ(it.at("realHours").to_number<double>(), e.hours);
        EXPECT_EQ(it.at("sessionCount").as_int64(), e.sessions);
        if (!e.item) {
            if (*e.pacing) EXPECT_EQ(it.at("pacing").at("status"), e.pacing);
            else EXPECT_TRUE(it.at("pacing").is_null());
        }
    }
    EXPECT_EQ(child(prog, 1).at("isLeaf"), true);
    EXPECT_EQ(child(prog, 0).at("statusLabel"), "Traité");
    std::set<std::string> covering;
    for (auto& v : child(prog, 0, 1).at("coveringSessionIds").as_array()) covering.insert(str(v));
    EXPECT_EQ(covering, (std::set<std::string>{s1, s2}));
    EXPECT_EQ(prog.at("progressPercent").as_int64(), 50);
    EXPECT_EQ(prog.at("doneLeafCount").as_int64(), 2);
    EXPECT_EQ(prog.at("leafCount").as_int64(), 4);
    const auto& pacing = prog.at("pacing");
    EXPECT_EQ(pacing.at("status"), "on_track");
    EXPECT_DOUBLE_EQ(pacing.at("realHours").to_number<double>(), 2.5);
    EXPECT_EQ(pacing.at("plannedHours").as_int64(), 6);
    EXPECT_EQ(pacing.at("sessionCount").as_int64(), 2);
    EXPECT_EQ(pacing.at("contentDonePercent").as_int64(), 50);
    EXPECT_EQ(pacing.at("budgetConsumedPercent").as_int64(), 42);

    // The class's subject list carries the same summary.
    auto list = GET("/api/schools/1/classrooms/" + classId + "/subject-programs", kSecretary);
    ASSERT_EQ(list.status, 200) << list.body;
    bool seen = false;
    auto listed = list.json();
    for (auto& s : listed.at("subjects").as_array()) {
        if (str(s.at("course").at("id")) != courseId) continue;
        seen = true;
        const auto& sum = s.at("program");
        EXPECT_EQ(sum.at("itemCount").as_int64(), 6);
        EXPECT_EQ(sum.at("progressPercent").as_int64(), 50);
        EXPECT_EQ(sum.at("totalExpectedDuration").as_int64(), 6);
        EXPECT_DOUBLE_EQ(sum.at("totalRealHours").to_number<double>(), 2.5);
        EXPECT_EQ(sum.at("sessionCount").as_int64(), 2);
        EXPECT_EQ(sum.at("pacingStatus"), "on_track");
    }
    EXPECT_TRUE(seen);

    // Deleting chapter A takes its coverage: session 2 now covered B alone, all of its 90 minutes.
    auto after = SEND("DELETE", "/api/program-items/" + A, kDirector, bj::object{});
    ASSERT_EQ(after.status, 200) << after.body;
    auto shrunk = after.json();
    EXPECT_EQ(shrunk.at("leafCount").as_int64(), 2);
    EXPECT_EQ(shrunk.at("progressPercent").as_int64(), 0);
    EXPECT_DOUBLE_EQ(child(shrunk, 0).at("realHours").to_number<double>(), 1.5);
    EXPECT_EQ(child(shrunk, 0).at("status"), "in_progress");
    EXPECT_EQ(str(child(shrunk, 1, 0).at("id")), c1);
}

// The items a session names belong to the programme of its own class and course, and are not
// chapters that hold items; a refused list changes nothing.
TEST_F(Teaching, ASessionNamesOnlyItemsOfItsOwnProgramme) {
    auto slots = plainSlots();
    ASSERT_GE(slots.size(), 2u);
    // Two slots of different classes or courses, each with a programme.
    std::vector<std::pair<bj::object, bj::value>> withProgram;
    std::set<std::string> subjects;
    for (auto& s : slots) {
        auto key = str(s.at("classroom").at("id")) + "/" + str(s.at("course").at("id"));
        if (!subjects.insert(key).second || s.at("dayOfWeek").as_int64() > 6) continue;
        auto path = "/api/schools/1/classrooms/" + str(s.at("classroom").at("id")) + "/courses/" + str(s.at("course").at("id")) +
                    "/program";
        auto p = SEND("POST", path, kDirector, bj::object{{"description", nullptr}}).json();
        auto item = [&](const std::string& title, bj::value parent) {
            return SEND("POST", "/api/subject-programs/" + str(p.at("id")) + "/items", kDirector,
                        bj::object{{"title", title}, {"parentId", parent}})
                .json();
        };
        auto prog = item("Chapitre de contrôle", nullptr);
        auto chapter = prog.at("items").as_array().back().at("id");
        prog = item("Élément de contrôle", chapter);
        withProgram.push_back({s, prog});
        if (withProgram.size() == 2) break;
    }
    ASSERT_EQ(withProgram.size(), 2u);
    auto& [mine, myProgram] = withProgram[0];
    auto& other = withProgram[1].second;
    auto myChapter = myProgram.at("items").as_array().back();
    auto myItem = myChapter.at("children").at(0).at("id");
    auto otherItem = other.at("items").as_array().back().at("children").at(0).at("id");
    int day = static_cast<int>(mine.at("dayOfWeek").as_int64());
    auto s = session(mine, isoDate("2026-11", 8 + day), "08:00", "09:00");  // 9 November 2026 is a Monday
    auto put = [&](bj::array ids) {
        return SEND("PUT", "/api/sessions/" + s + "/program-items", kSerge, bj::object{{"itemIds", ids}});
    };
    ASSERT_EQ(put({myItem}).status, 200);
    EXPECT_EQ(put({otherItem}).status, 422);
    EXPECT_EQ(put({myItem, otherItem}).status, 422);
    EXPECT_EQ(put({myChapter.at("id")}).status, 422);
    EXPECT_EQ(put({bj::value("999999")}).status, 422);
    auto read = GET("/api/sessions/" + s, kSerge).json();
    EXPECT_EQ(read.at("programItemIds"), bj::array{myItem});
    // Another school's director cannot read or change the programme.
    auto programId = str(myProgram.at("id"));
    EXPECT_EQ(GET("/api/subject-programs/" + programId, kHorizon).status, 403);
    EXPECT_EQ(SEND("PATCH", "/api/subject-programs/" + programId, kHorizon, bj::object{{"description", "x"}}).status, 403);
    EXPECT_EQ(SEND("POST", "/api/subject-programs/" + programId + "/items", kSerge, bj::object{{"title", "x"}}).status, 403);
}

// The follow-up of a punishment: pending <-> completed, pending -> cancelled -> pending; a completed
// one cannot be cancelled nor a cancelled one carried out without going back to pending first.
TEST_F(Teaching, PunishmentFollowUpMovesOnlyAlongItsTransitions) {
    auto slot = plainSlots().at(0);
    auto classId = str(slot.at("classroom").at("id"));
    auto student = roster(classId).at(0);
    auto created = SEND("POST", "/api/punishments", kSerge,
                        bj::object{{"classroomId", classId}, {"studentId", student}, {"membershipId", membership()},
                                   {"type", "detention"}, {"reason", "  Bavardage en classe "}, {"date", "2027-02-03"},
                                   {"pointsToDeduct", 5}});
    ASSERT_EQ(created.status, 201) << created.body;
    auto answer = created.json();
    const auto& p = answer.at("punishment");
    EXPECT_EQ(p.at("status"), "pending");
    EXPECT_EQ(p.at("reason"), "Bavardage en classe");
    EXPECT_EQ(p.at("pointsToDeduct").as_int64(), 5);
    EXPECT_EQ(p.at("typeLabel"), "Retenue");
    auto id = str(p.at("id"));
    struct Step {
        const char* to;
        int status;
        const char* after;
    };
    const Step steps[] = {
        {"completed", 200, "completed"}, {"completed", 200, "completed"}, {"cancelled", 409, "completed"},
        {"pending", 200, "pending"},     {"cancelled", 200, "cancelled"}, {"completed", 409, "cancelled"},
        {"pending", 200, "pending"},     {"done", 422, "pending"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string("-> ") + s.to);
        auto r = SEND("PATCH", "/api/punishments/" + id, kSerge, bj::object{{"status", s.to}});
        EXPECT_EQ(r.status, s.status) << r.body;
        auto list = GET("/api/classrooms/" + classId + "/punishments?membershipId=" + membership(), kSerge);
        ASSERT_EQ(list.status, 200) << list.body;
        auto answer = list.json();
        for (auto& it : answer.at("items").as_array())
            if (str(it.at("id")) == id) EXPECT_EQ(it.at("status"), s.after);
    }
    // Points belong to detentions: edited to a warning, the punishment keeps none; negative points are refused.
    EXPECT_EQ(SEND("PATCH", "/api/punishments/" + id, kSerge, bj::object{{"pointsToDeduct", -3}}).status, 422);
    auto warning = SEND("PATCH", "/api/punishments/" + id, kSerge,
                        bj::object{{"type", "warning"}, {"reason", "Bavardage"}, {"description", nullptr},
                                   {"date", "2027-02-03"}, {"dueDate", nullptr}, {"pointsToDeduct", 5}});
    ASSERT_EQ(warning.status, 200) << warning.body;
    EXPECT_TRUE(warning.json().at("punishment").at("pointsToDeduct").is_null());
    EXPECT_EQ(warning.json().at("punishment").at("typeLabel"), "Avertissement");
}

// A teacher acts only for his own membership, in classes (and courses) he teaches; another school's
// staff and teachers see nothing of this school's records.
TEST_F(Teaching, ATeacherActsOnlyOnHisClassesAndSchoolsStayApart) {
    auto slot = plainSlots().at(0);
    auto classId = str(slot.at("classroom").at("id")), courseId = str(slot.at("course").at("id"));
    auto serge = membership();
    auto horizon = membership(kHorizon, 2);
    // A class of the school where Serge has no slot.
    std::set<std::string> his;
    auto d = dashboard();
    for (auto& s : d.at("timetable").as_array()) his.insert(str(s.at("classroom").at("id")));
    std::string foreignClass;
    auto classes = GET("/api/schools/1/classrooms", kDirector).json();
    for (auto& c : classes.at("items").as_array())
        if (!his.count(str(c.at("id")))) foreignClass = str(c.at("id"));
    ASSERT_FALSE(foreignClass.empty());
    auto student = roster(classId).at(0);
    auto term = periods(classId).at(0);
    auto exercise = [&](const std::string& cls, const std::string& member) {
        return bj::object{{"courseId", courseId}, {"classroomId", cls}, {"periodId", term}, {"membershipId", member},
                          {"title", "Exercice page 42"}, {"date", "2027-02-03"}};
    };
    auto punishment = [&](const std::string& cls, const std::string& member, const std::string& who) {
        return SEND("POST", "/api/punishments", who,
                    bj::object{{"classroomId", cls}, {"studentId", student}, {"membershipId", member}, {"type", "warning"},
                               {"reason", "Retard"}, {"date", "2027-02-03"}});
    };
    EXPECT_EQ(SEND("POST", "/api/exercises", kSerge, exercise(foreignClass, serge)).status, 403);
    EXPECT_EQ(punishment(foreignClass, serge, kSerge).status, 403);
    EXPECT_EQ(SEND("POST", "/api/exercises", kHorizon, exercise(classId, horizon)).status, 403);
    EXPECT_EQ(SEND("POST", "/api/exercises", kHorizon, exercise(classId, serge)).status, 403);
    EXPECT_EQ(punishment(classId, serge, kDirector).status, 403);  // the director is not this teacher
    EXPECT_EQ(GET("/api/classrooms/" + classId + "/punishments?membershipId=" + serge, kHorizon).status, 403);
    EXPECT_EQ(GET("/api/courses/" + courseId + "/classrooms/" + classId + "/exercises?periodId=" + term, kHorizon).status, 403);
    EXPECT_EQ(GET("/api/schools/2/classrooms/" + classId + "/subject-programs", kHorizon).status, 404);

    // His own records: another school's teacher can neither change nor delete them; the school's
    // direction reads them.
    auto made = SEND("POST", "/api/exercises", kSerge, exercise(classId, serge));
    ASSERT_EQ(made.status, 201) << made.body;
    auto unknownPeriod = exercise(classId, serge);
    unknownPeriod["periodId"] = "999999";
    EXPECT_EQ(SEND("POST", "/api/exercises", kSerge, unknownPeriod).status, 422);
    auto exerciseId = str(made.json().at("id"));
    auto p = punishment(classId, serge, kSerge);
    ASSERT_EQ(p.status, 201) << p.body;
    auto punishmentId = str(p.json().at("punishment").at("id"));
    EXPECT_EQ(SEND("PATCH", "/api/exercises/" + exerciseId, kHorizon, bj::object{{"title", "x"}}).status, 403);
    EXPECT_EQ(SEND("DELETE", "/api/exercises/" + exerciseId, kHorizon, bj::object{}).status, 403);
    EXPECT_EQ(GET("/api/exercises/" + exerciseId + "/completions", kHorizon).status, 403);
    EXPECT_EQ(SEND("PATCH", "/api/punishments/" + punishmentId, kHorizon, bj::object{{"status", "completed"}}).status, 403);
    EXPECT_EQ(SEND("DELETE", "/api/punishments/" + punishmentId, kDirector, bj::object{}).status, 403);
    EXPECT_EQ(GET("/api/classrooms/" + classId + "/punishments?membershipId=" + serge, kDirector).status, 200);
    EXPECT_EQ(GET("/api/exercises/" + exerciseId + "/completions", kDirector).status, 200);
}

// Completions: every student of the class is listed; a save changes only the lines sent; the counts
// follow; a student of another class is refused.
TEST_F(Teaching, CompletionsAreSavedLineByLine) {
    auto slot = plainSlots().at(0);
    auto classId = str(slot.at("classroom").at("id")), courseId = str(slot.at("course").at("id"));
    auto students = roster(classId);
    ASSERT_GE(students.size(), 3u);
    auto term = periods(classId).at(2);  // a term without the demo exercises
    auto made = SEND("POST", "/api/exercises", kSerge,
                     bj::object{{"courseId", courseId}, {"classroomId", classId}, {"periodId", term}, {"membershipId", membership()},
                                {"title", "Fiche 3"}, {"date", "2027-02-03"}, {"dueDate", "2027-02-10"}});
    ASSERT_EQ(made.status, 201) << made.body;
    auto id = str(made.json().at("id"));
    EXPECT_EQ(SEND("PATCH", "/api/exercises/" + id, kSerge, bj::object{{"dueDate", "2027-02-01"}}).status, 422);
    auto save = [&](bj::array lines) {
        return SEND("POST", "/api/exercises/" + id + "/completions", kSerge, bj::object{{"completions", lines}});
    };
    ASSERT_EQ(save({bj::object{{"studentId", students[0]}, {"isCompleted", true}, {"comment", "Bien"}},
                    bj::object{{"studentId", students[1]}, {"isCompleted", true}, {"comment", nullptr}}})
                  .status,
              200);
    auto second = save({bj::object{{"studentId", students[1]}, {"isCompleted", false}}});
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.json().at("completionCount").as_int64(), 1);
    auto list = GET("/api/courses/" + courseId + "/classrooms/" + classId + "/exercises?periodId=" + term, kSerge);
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.json().at("items").as_array().size(), 1u);
    auto listed = list.json();
    const auto& e = listed.at("items").at(0);
    EXPECT_EQ(e.at("completionCount").as_int64(), 1);
    EXPECT_EQ(e.at("totalStudents").as_int64(), static_cast<std::int64_t>(students.size()));
    auto lines = GET("/api/exercises/" + id + "/completions", kSerge).json();  // kept: the loop reads into it
    EXPECT_EQ(lines.at("exercise").at("title"), "Fiche 3");
    ASSERT_EQ(lines.at("items").as_array().size(), students.size());
    for (auto& l : lines.at("items").as_array()) {
        auto sid = str(l.at("studentId"));
        EXPECT_EQ(l.at("isCompleted").as_bool(), sid == students[0]) << sid;
        if (sid == students[0]) EXPECT_EQ(l.at("comment"), "Bien");
    }
    // Someone outside the class: refused, nothing saved.
    auto other = SEND("POST", "/api/exercises/" + id + "/completions", kSerge,
                      bj::object{{"completions", bj::array{bj::object{{"studentId", students[2]}, {"isCompleted", true}},
                                                           bj::object{{"studentId", "999999"}, {"isCompleted", true}}}}});
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(GET("/api/courses/" + courseId + "/classrooms/" + classId + "/exercises?periodId=" + term, kSerge)
                  .json().at("items").at(0).at("completionCount").as_int64(), 1);
}

}  // namespace
