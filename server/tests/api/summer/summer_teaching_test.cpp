// Summer teaching against the real server: class sessions started on summer slots (whose slot, which day,
// which dates), their roll call over the summer class's children, the offline sync of a summer session,
// the summer history apart from the school-year one, and the monthly payroll that pays none of them.
// The server runs on a test clock that starts on Wednesday 7 July 2027, 09:30 in Porto-Novo (UTC+1), in
// the demo summer period (6 July - 21 August 2027).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Converts a JSON string to std::string; Boost.JSON's as_string throws if the value is not a
// string.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
// Copies the "items" array of a reply body; at throws if the body has no such key.
bj::array items(const Reply& r) { return r.json().at("items").as_array(); }

// Demo accounts, all signed in with kPassword. kReine is only looked up through SQL in reineSlot,
// never signed in.
constexpr const char* kSerge = "enseignant@lauriers.test";
constexpr const char* kReine = "reine.agossou@lauriers.test";
constexpr const char* kDirector = "directeur@lauriers.test";
constexpr const char* kSecretary = "secretaire@lauriers.test";

// All tests of the suite share one server and its database, so writes from one test stay for the
// next: a session may already exist or be completed, which is why starts accept 200 as well as
// 201.
class SummerTeaching : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The answer cache is set to 0 MB, and the clock starts at the fixed instant that SetUp
        // restores before every test.
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, "2027-07-07T08:30:00Z");
    }
    static void TearDownTestSuite() {
        // Nulling the pointer after delete leaves no dangling value between suites.
        delete clocked;
        clocked = nullptr;
    }
    static Server* clocked;

    // The offline test moves the clock to Saturday 10 July; without this reset a later test would
    // start its Wednesday sessions on the wrong day and be refused.
    void SetUp() override { clocked->setClock("2027-07-07T08:30:00Z"); }

    // Signs in again on every request, so the helpers keep no token state between calls.
    std::string token(const std::string& email) { return login(email, kPassword, *clocked).token; }
    Reply GET(const std::string& target, const std::string& who) { return get(target, token(who), *clocked); }
    // key goes to send unchanged and is empty unless a caller gives one.
    Reply SEND(const std::string& method, const std::string& target, const std::string& who, const bj::value& body,
               const std::string& key = {}) {
        return send(method, target, token(who), json(body), key, *clocked);
    }

    // Uses EXPECT rather than ASSERT, so a failed read is reported and the caller still goes on
    // with whatever object the body holds.
    bj::object summerCourses(const std::string& who) {
        auto r = GET("/api/teacher/summer-courses?schoolId=1", who);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // The teacher's summer slot on `day`.
    bj::object summerSlot(const std::string& who, int day) {
        // Returns the first timetable entry whose dayOfWeek equals day. With none it returns an
        // empty object, which callers check with ASSERT_FALSE(empty()).
        auto courses = summerCourses(who);
        for (auto& s : courses.at("timetable").as_array())
            if (s.at("dayOfWeek") == day) return s.as_object();
        ADD_FAILURE() << who << " has no summer slot on day " << day;
        return {};
    }
    // A summer slot of another teacher of the school (she has no account to sign in with).
    bj::object reineSlot(int day) {
        // Follows slot to summer classroom, to membership, to user, and filters on email and
        // weekday. Only the first row is used.
        auto r = sql("SELECT s.id, sc.classroom_id FROM summer_course_slots s JOIN summer_course_classrooms sc "
                     "ON sc.id = s.summer_classroom_id JOIN memberships m ON m.id = s.membership_id JOIN users u "
                     "ON u.id = m.user_id WHERE u.email = $1 AND s.day_of_week = $2",
                     {std::string(kReine), std::int64_t{day}}, *clocked);
        EXPECT_FALSE(r.empty());
        if (r.empty()) return {};
        // Builds the same shape the API gives a slot (string id and classroom.id), so start and
        // roster accept it like one of Serge's own slots.
        return bj::object{{"id", std::to_string(r.first().integer(0))},
                          {"classroom", bj::object{{"id", std::to_string(r.first().integer(1))}}}};
    }
    // The slot's id goes in as timetableId. Passing summer = false leaves out the summerCourse
    // flag and sends a regular start.
    Reply start(const std::string& who, const bj::object& slot, const std::string& date, bool summer = true) {
        bj::object body{{"timetableId", slot.at("id")}, {"sessionDate", date}};
        if (summer) body["summerCourse"] = true;
        return SEND("POST", "/api/sessions/start", who, body);
    }
    std::vector<bj::object> roster(const bj::object& slot, const std::string& who = kSerge) {
        // The roster is asked for one slot with summerCourse=1, under Serge's account unless
        // another is given.
        auto r = GET("/api/classrooms/" + str(slot.at("classroom").at("id")) + "/students?timetableId=" +
                         str(slot.at("id")) + "&summerCourse=1",
                     who);
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<bj::object> out;
        for (auto& s : items(r)) out.push_back(s.as_object());
        return out;
    }
    // The children actively registered in the summer class of that school class, by last name.
    std::vector<std::string> registeredChildren(const std::string& classroomId) {
        std::vector<std::string> out;
        // Only active registrations count. Sorting matches the sorted API rosters the tests
        // compare against.
        auto rows = sql("SELECT r.lastname FROM summer_course_registrations r JOIN summer_course_classrooms sc "
                        "ON sc.id = r.summer_classroom_id WHERE sc.classroom_id = $1 AND r.status = 'active'",
                        {std::int64_t{std::stoll(classroomId)}}, *clocked);
        for (const auto& r : rows.rows) out.push_back(r.text(0));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Marks every student of the roster present and closes the session.
    void close(const std::string& sessionId, const bj::object& slot, const std::string& date) {
        bj::array marks;
        for (auto& st : roster(slot)) marks.push_back(bj::object{{"studentId", st.at("id")}, {"status", "present"}});
        auto marked = SEND("PATCH", "/api/sessions/" + sessionId + "/attendances", kSerge, bj::object{{"attendances", marks}});
        ASSERT_EQ(marked.status, 200) << marked.body;
        auto closed = SEND("PATCH", "/api/sessions/" + sessionId, kSerge,
                           bj::object{{"lessonContent", "La photosynthèse"}, {"teacherArrivalTime", date + "T08:00:00"},
                                      {"teacherDepartureTime", date + "T10:00:00"}, {"status", "completed"}});
        ASSERT_EQ(closed.status, 200) << closed.body;
    }
    std::set<std::string> completedIds(const std::string& membership, bool summer) {
        // The range is the whole demo summer period; summer switches between the summer history
        // and the school-year one for the same dates.
        auto r = GET("/api/sessions/completed?membershipId=" + membership + "&from=2027-07-06&to=2027-08-21" +
                         (summer ? "&summerCourse=1" : ""),
                     kSerge);
        EXPECT_EQ(r.status, 200) << r.body;
        std::set<std::string> out;
        for (auto& s : items(r)) out.insert(str(s.at("id")));
        return out;
    }
};

// Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
Server* SummerTeaching::clocked = nullptr;

TEST_F(SummerTeaching, ASummerSessionStartsOnlyOnTheTeachersOwnSlotOnItsWeekdayInsideThePeriod) {
    auto serge = summerSlot(kSerge, 3);  // Wednesday, SVT in CM2
    auto reine = reineSlot(1);  // Monday, Mathématiques in CM2
    // Counts every class session tied to a summer slot, whoever held it, so any row written by a
    // refused start would change it.
    auto summerSessions = [&] {
        return sql("SELECT COUNT(*) FROM class_sessions WHERE summer_slot_id IS NOT NULL", {}, *clocked).first().integer(0);
    };
    const auto before = summerSessions();  // the demo data's lessons already held
    ASSERT_FALSE(serge.empty());
    ASSERT_FALSE(reine.empty());
    struct Case {
        const char* name;
        bj::object slot;
        std::string date;
        int status;
    };
    // Dates are measured against the test clock, Wednesday 7 July. 2027-07-05 is a Monday,
    // matching Reine's slot, so only ownership refuses it (403). 07-08 is a Thursday against a
    // Wednesday slot. 06-30 and 08-25 are Wednesdays outside 6 July to 21 August. 07-14 is a
    // Wednesday after today. The last four all get 422.
    const Case cases[] = {
        {"another teacher's slot", reine, "2027-07-05", 403},
        {"another weekday than the slot's", serge, "2027-07-08", 422},
        {"a Wednesday before the period", serge, "2027-06-30", 422},
        {"a Wednesday after the period", serge, "2027-08-25", 422},
        {"a Wednesday of the period still to come", serge, "2027-07-14", 422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = start(kSerge, c.slot, c.date);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Every refusal must carry a message field, not only the right status.
        EXPECT_TRUE(r.json().as_object().contains("message")) << r.body;
    }
    // Nothing was written by the refusals.
    EXPECT_EQ(summerSessions(), before);
    // Today, on his own Wednesday slot: started like any session, answered under the summer slot's id.
    auto first = start(kSerge, serge, "2027-07-07");
    // Either status is accepted because another test on the shared server may already have started
    // this session.
    ASSERT_TRUE(first.status == 201 || first.status == 200) << first.body;
    EXPECT_EQ(first.json().at("timetableId"), serge.at("id"));
    EXPECT_EQ(first.json().at("summerCourse"), true);
    EXPECT_EQ(first.json().at("scheduledStartTime"), "08:00");
    // A second start for the same slot and date gives back the existing session with 200 rather
    // than a new one.
    auto again = start(kSerge, serge, "2027-07-07");
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json().at("id"), first.json().at("id"));
}

TEST_F(SummerTeaching, TheRollCallIsTheSummerClassAndACompletedSessionIsInTheSummerHistoryOnly) {
    auto slot = summerSlot(kSerge, 3);
    auto classroom = str(slot.at("classroom").at("id"));
    // A child registered at the desk now is on the roll call too (the registration links him to a student).
    auto entry = sql("SELECT sc.id FROM summer_course_classrooms sc WHERE sc.classroom_id = $1",
                     {std::int64_t{std::stoll(classroom)}}, *clocked).first().integer(0);
    // The registration names the summer classroom's own id, read just above, not the school class
    // id.
    auto desk = SEND("POST", "/api/schools/1/summer-course-registrations", kSecretary,
                     bj::object{{"summerClassroomId", std::to_string(entry)}, {"lastname", "Zinsou"}, {"firstname", "Aurore"},
                                {"birthDate", "2015-05-05"}, {"parentLastname", "Zinsou"}, {"parentFirstname", "Paul"},
                                {"parentPhone", "0197123499"}});
    ASSERT_EQ(desk.status, 201) << desk.body;

    auto started = start(kSerge, slot, "2027-07-07");
    ASSERT_TRUE(started.status == 201 || started.status == 200) << started.body;
    auto id = str(started.json().at("id"));
    std::vector<std::string> names;
    for (auto& st : roster(slot)) names.push_back(str(st.at("lastname")));
    std::sort(names.begin(), names.end());
    // The roll call must be exactly the active registrations, compared by sorted last name,
    // including the child just added.
    EXPECT_EQ(names, registeredChildren(classroom));
    EXPECT_NE(std::find(names.begin(), names.end(), "Zinsou"), names.end());
    // A teacher may not read the roll call of another teacher's slot.
    auto reine = reineSlot(1);
    auto foreign = GET("/api/classrooms/" + classroom + "/students?timetableId=" + str(reine.at("id")) + "&summerCourse=1", kSerge);
    // Asking for Reine's slot through Serge's account is refused even though the classroom
    // matches.
    EXPECT_EQ(foreign.status, 403) << foreign.body;

    // A school-year student of the class is no part of the summer roll call.
    auto schoolYear = GET("/api/classrooms/" + classroom + "/students", kDirector);
    ASSERT_EQ(schoolYear.status, 200);
    // Skipped when the class has no school-year students, or when its first one is also on the
    // summer roll call.
    if (!items(schoolYear).empty()) {
        auto outsider = items(schoolYear).at(0).at("id");
        bool summerChild = false;
        for (auto& st : roster(slot)) summerChild = summerChild || st.at("id") == outsider;
        if (!summerChild) {
            auto r = SEND("PATCH", "/api/sessions/" + id + "/attendances", kSerge,
                          bj::object{{"attendances", bj::array{bj::object{{"studentId", outsider}, {"status", "present"}}}}});
            // Marking a child who is not on the summer roll call is refused with 422.
            EXPECT_EQ(r.status, 422) << r.body;
        }
    }
    close(id, slot, "2027-07-07");
    auto read = GET("/api/sessions/" + id, kSerge).json();
    EXPECT_EQ(read.at("status"), "completed");
    // close marks every roster child, so the session holds one attendance per name.
    EXPECT_EQ(read.at("attendances").as_array().size(), names.size());

    auto membership = str(summerCourses(kSerge).at("membership").at("id"));
    // The completed session appears under the summer filter and not under the school-year one.
    EXPECT_EQ(completedIds(membership, true).count(id), 1u);
    EXPECT_EQ(completedIds(membership, false).count(id), 0u);
    auto history = GET("/api/sessions/completed?membershipId=" + membership + "&from=2027-07-06&to=2027-08-21&summerCourse=1",
                       kSerge).json();
    // Every child was marked present, and 08:00 to 10:00 gives totalHours 2.
    EXPECT_EQ(history.at("statistics").at("totalPresent").as_int64(), static_cast<std::int64_t>(names.size()));
    EXPECT_EQ(history.at("statistics").at("totalHours").as_int64(), 2);
    // The whole summer period is asked at once, however long the school made it.
    auto wide = GET("/api/sessions/completed?membershipId=" + membership + "&from=2027-07-06&to=2099-08-28&summerCourse=1", kSerge);
    ASSERT_EQ(wide.status, 200) << wide.body;
    EXPECT_EQ(wide.json().at("items").as_array().size(), history.at("items").as_array().size());
    // The school's follow-up list shows it under its summer slot.
    bool listed = false;
    for (auto& s : items(GET("/api/schools/1/sessions?from=2027-07-07&to=2027-07-07", kDirector)))
        listed = listed || (str(s.at("id")) == id && s.at("timetableId") == slot.at("id"));
    EXPECT_TRUE(listed);
}

TEST_F(SummerTeaching, AnOfflineSummerSessionIsSyncedOnItsSummerSlot) {
    auto slot = summerSlot(kSerge, 4);  // Thursday, Physique-Chimie in 6e A
    // Saturday 10 July, so the record's Thursday 8 July is already past when synced. SetUp
    // restores the clock for the next test.
    clocked->setClock("2027-07-10T09:00:00Z");  // Saturday
    bj::array marks;
    for (auto& st : roster(slot)) marks.push_back(bj::object{{"studentId", st.at("id")}, {"status", "absent"}});
    // clientId identifies the offline record; the resend below relies on it to be matched to the
    // same session.
    bj::object record{{"clientId", "summer-offline-1"}, {"timetableId", slot.at("id")}, {"sessionDate", "2027-07-08"},
                      {"summerCourse", true}, {"status", "completed"}, {"lessonContent", "Les forces"},
                      {"teacherArrivalTime", "2027-07-08T09:00:00"}, {"teacherDepartureTime", "2027-07-08T11:00:00"},
                      {"attendances", marks}};
    auto r = SEND("POST", "/api/sessions/sync", kSerge, bj::object{{"sessions", bj::array{record}}});
    ASSERT_EQ(r.status, 200) << r.body;
    // The sync answer lists one item per record sent, so item 0 is this record.
    auto id = str(items(r).at(0).at("id"));
    auto session = GET("/api/sessions/" + id, kSerge).json();
    EXPECT_EQ(session.at("summerCourse"), true);
    EXPECT_EQ(session.at("timetableId"), slot.at("id"));
    EXPECT_EQ(session.at("status"), "completed");
    EXPECT_EQ(session.at("attendances").as_array().size(), marks.size());
    // Sent again under the same client id: the same session, unchanged.
    auto again = SEND("POST", "/api/sessions/sync", kSerge, bj::object{{"sessions", bj::array{record}}});
    ASSERT_EQ(again.status, 200) << again.body;
    // Only the id is compared; a second sync must not create another session.
    EXPECT_EQ(str(items(again).at(0).at("id")), id);
}

TEST_F(SummerTeaching, TheMonthlyPayrollPaysNoSummerSession) {
    auto slot = summerSlot(kSerge, 3);
    // On the shared server this session may already exist, or be completed by an earlier test,
    // hence 200 or 201 and the guarded close.
    auto started = start(kSerge, slot, "2027-07-07");
    ASSERT_TRUE(started.status == 201 || started.status == 200) << started.body;
    auto summerId = str(started.json().at("id"));
    if (started.json().at("status") != "completed") close(summerId, slot, "2027-07-07");
    // Serge works under a vacataire contract over July: his July line pays his completed sessions.
    auto membership = std::stoll(str(summerCourses(kSerge).at("membership").at("id")));
    auto year = sql("SELECT id FROM academic_years WHERE in_progress = 1", {}, *clocked).first().integer(0);
    // The contract covers 1 to 31 July so that a July statement has a line for this membership.
    sql("INSERT INTO teacher_contracts (school_id, membership_id, academic_year_id, reference, type, status, start_date, "
        "end_date, created_at, updated_at) VALUES (1, $1, $2, 'CTR-SUMMER-TEST', 'vacataire', 'active', '2027-07-01', "
        "'2027-07-31', 0, 0)",
        {membership, year}, *clocked);
    // A regular session of his in July, so that his line is there to look at.
    auto regular = sql("SELECT id, course_id, classroom_id, start_minute, end_minute FROM timetable_entries "
                       "WHERE membership_id = $1 AND day_of_week = 5 AND deleted_at IS NULL ORDER BY id LIMIT 1",
                       {membership}, *clocked);
    // The teacher must have at least one matching regular timetable entry; otherwise no regular
    // session can be inserted.
    ASSERT_FALSE(regular.empty());
    const auto& t = regular.first();
    // Columns are read as id 0, course 1, classroom 2, start 3, end 4; classroom is bound before
    // course to fit the insert's column order. An identical session already present is skipped by
    // ON CONFLICT DO NOTHING.
    sql("INSERT INTO class_sessions (school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, course_id, "
        "session_date, status, scheduled_start_minute, scheduled_end_minute, created_at, updated_at) "
        "VALUES (1, $1, $2, $3, $4, $5, '2027-07-02', 'completed', $6, $7, 0, 0) ON CONFLICT DO NOTHING",
        {year, t.integer(0), membership, t.integer(2), t.integer(1), t.integer(3), t.integer(4)}, *clocked);

    // Generates the statement for month 7; 200 or 201 are both accepted.
    auto generated = SEND("POST", "/api/schools/1/payroll-statements/generate", kDirector, bj::object{{"month", 7}});
    ASSERT_TRUE(generated.status == 201 || generated.status == 200) << generated.body;
    auto statement = GET("/api/payroll-statements/" + str(generated.json().at("id")), kDirector).json();
    std::string lineId;
    // Lines without a membership are skipped before the membership ids are compared as strings.
    for (auto& l : statement.at("lines").as_array())
        if (!l.at("membershipId").is_null() && str(l.at("membershipId")) == std::to_string(membership)) lineId = str(l.at("id"));
    ASSERT_FALSE(lineId.empty()) << "no July line for the teacher";
    auto details = GET("/api/payroll-statement-lines/" + lineId + "/details", kDirector).json();
    std::set<std::string> paid;
    for (auto& s : details.at("sessions").as_array()) paid.insert(str(s.at("id")));
    // A non-empty list shows the line does pay sessions, so the absence of the summer one below
    // says something.
    EXPECT_FALSE(paid.empty());
    EXPECT_EQ(paid.count(summerId), 0u);
}

}  // namespace

namespace {

// Demo data made once the summer period has begun: the demo teacher's two latest summer lessons before
// today are held, with their roll call, and show in his summer history only.
TEST(SummerTeachingDemo, TheDemoTeacherHasHeldSummerLessonsOnceThePeriodHasBegun) {
    // A server of its own, separate from the suite's, with its clock on 16 July, after the period
    // began on 6 July.
    Server later({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, "2027-07-16T08:30:00Z");  // Friday 16 July
    auto token = login(kSerge, kPassword, later).token;
    auto courses = get("/api/teacher/summer-courses?schoolId=1", token, later).json();
    auto membership = str(courses.at("membership").at("id"));
    auto range = "/api/sessions/completed?membershipId=" + membership + "&from=2027-07-06&to=2027-08-21";
    auto summer = get(range + "&summerCourse=1", token, later);
    ASSERT_EQ(summer.status, 200) << summer.body;
    auto held = items(summer);
    // Exactly two held lessons, listed newest first, as the next two checks expect.
    ASSERT_EQ(held.size(), 2u) << summer.body;
    EXPECT_EQ(held.at(0).at("sessionDate"), "2027-07-15");  // Thursday
    EXPECT_EQ(held.at(1).at("sessionDate"), "2027-07-14");  // Wednesday
    for (auto& s : held) {
        // Each held lesson has one late child and more than two attendances in all.
        EXPECT_EQ(s.at("attendance").at("late").as_int64(), 1) << s;
        EXPECT_GT(s.at("attendance").at("total").as_int64(), 2) << s;
        EXPECT_FALSE(str(s.at("lessonContent")).empty());
    }
    std::set<std::string> summerIds{str(held.at(0).at("id")), str(held.at(1).at("id"))};
    // Neither summer lesson may appear in the same date range without the summer filter.
    for (auto& s : items(get(range, token, later))) EXPECT_EQ(summerIds.count(str(s.at("id"))), 0u);
}

}  // namespace

namespace {

// Assessments and exercises of summer courses: filed under the summer period's own grading period (the
// period id of the teacher's summer courses), graded and followed over the summer class's children, and
// left out of the school year's periods.
TEST_F(SummerTeaching, ASummerAssessmentAndExerciseListTheSummerClass) {
    auto courses = summerCourses(kSerge);
    auto periodId = str(courses.at("period").at("id"));
    auto membership = str(courses.at("membership").at("id"));
    auto slot = summerSlot(kSerge, 3);  // SVT in CM2
    auto classroom = str(slot.at("classroom").at("id"));
    auto course = str(slot.at("course").at("id"));
    auto context = GET("/api/classrooms/" + classroom + "/grading-policy", kSerge);
    ASSERT_EQ(context.status, 200) << context.body;
    auto answer = context.json();
    // The summer period must not be one of the classroom's school-year periods.
    for (auto& p : answer.at("periods").as_array()) EXPECT_NE(str(p.at("id")), periodId);
    // The first category of the classroom's grading policy is used; any category would do.
    auto category = answer.at("policy").at("categories").as_array().at(0).at("id");

    auto made = SEND("POST", "/api/assessments", kSerge,
                     bj::object{{"courseId", course}, {"classroomId", classroom}, {"periodId", periodId},
                                {"categoryId", category}, {"membershipId", membership}, {"title", "Test de vacances"},
                                {"date", "2027-07-07"}, {"maxGrade", 20}, {"coefficient", 1}});
    ASSERT_EQ(made.status, 201) << made.body;
    // The created assessment is nested under "assessment" in the answer.
    auto id = str(made.json().at("assessment").at("id"));
    bool listed = false;
    for (auto& a : items(GET("/api/courses/" + course + "/classrooms/" + classroom + "/assessments?periodId=" + periodId, kSerge)))
        listed = listed || str(a.at("id")) == id;
    EXPECT_TRUE(listed);
    auto sheet = GET("/api/assessments/" + id + "/grades", kSerge);
    ASSERT_EQ(sheet.status, 200) << sheet.body;
    std::vector<std::string> names;
    for (auto& l : items(sheet)) names.push_back(str(l.at("lastname")));
    std::sort(names.begin(), names.end());
    // The grade sheet lists the active summer registrations, compared by sorted last name.
    EXPECT_EQ(names, registeredChildren(classroom));
    ASSERT_FALSE(names.empty());
    auto child = items(sheet).at(0).at("studentId");
    // One grade of 15 for the first child, read back below to check it was stored.
    auto saved = SEND("POST", "/api/assessments/" + id + "/grades", kSerge,
                      bj::object{{"grades", bj::array{bj::object{{"studentId", child}, {"value", 15}}}}});
    EXPECT_EQ(saved.status, 200) << saved.body;
    auto again = GET("/api/assessments/" + id + "/grades", kSerge);
    for (auto& l : items(again))
        if (l.at("studentId") == child) EXPECT_EQ(l.at("value").as_int64(), 15);

    auto exercise = SEND("POST", "/api/exercises", kSerge,
                         bj::object{{"courseId", course}, {"classroomId", classroom}, {"periodId", periodId},
                                    {"membershipId", membership}, {"title", "Fiche de vacances"}, {"date", "2027-07-07"}});
    ASSERT_EQ(exercise.status, 201) << exercise.body;
    auto completions = GET("/api/exercises/" + str(exercise.json().at("id")) + "/completions", kSerge);
    ASSERT_EQ(completions.status, 200) << completions.body;
    // One completion row per summer child.
    EXPECT_EQ(items(completions).size(), names.size());
    auto list = items(GET("/api/courses/" + course + "/classrooms/" + classroom + "/exercises?periodId=" + periodId, kSerge));
    // Exactly one exercise is expected for this course, class and summer period: the one just
    // created.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0).at("totalStudents").as_int64(), static_cast<std::int64_t>(names.size()));
}

}  // namespace
