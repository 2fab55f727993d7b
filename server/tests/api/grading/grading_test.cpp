// Grading over the API: the policies of a school's year and their validation, the formula test, a
// class's policy and terms, assessments, grade entry (the maximum is the assessment's), averages and
// ranks through the formula, and who may touch each. The server runs on a test clock on Wednesday
// 3 February 2027 (second term of 2026-2027), and the demo data is made then.
#include <gtest/gtest.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Ids come back as JSON strings, and every lookup below passes them through this; boost::json's
// as_string throws if the value holds any other kind.
std::string str(const bj::value& v) { return std::string(v.as_string()); }

// All tests share one server for the whole suite, so anything a test creates and keeps is still
// there for the tests after it. Each helper logs in again on every request.
class Grading : public ::testing::Test {
protected:
    // The clock is fixed at 2027-02-03T08:30Z, so which term is current, and which dates fall in
    // which term, never depends on when the suite runs. The one named setting is passed with the
    // value "0".
    static void SetUpTestSuite() {
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, "2027-02-03T08:30:00Z");
    }
    // Nulling the pointer after deleting it leaves no dangling server for a later suite.
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    static Server* clocked;

    // A new login and token on every call, with the shared kPassword, so each request is made
    // afresh as the named account.
    std::string token(const std::string& email) { return login(email, kPassword, *clocked).token; }
    Reply GET(const std::string& target, const std::string& who) { return get(target, token(who), *clocked); }
    // Wraps send with the caller's token and the body serialised to JSON, always against the
    // suite's server.
    Reply SEND(const std::string& method, const std::string& target, const std::string& who, const bj::value& body) {
        return send(method, target, token(who), json(body), {}, *clocked);
    }

    // All accounts but kHorizon belong to the school the tests address as /api/schools/1; kHorizon
    // is used against /api/schools/2.
    static constexpr const char* kSerge = "enseignant@lauriers.test";
    static constexpr const char* kDirector = "directeur@lauriers.test";
    static constexpr const char* kDean = "etudes@lauriers.test";
    static constexpr const char* kSupervisor = "surveillant@lauriers.test";
    static constexpr const char* kSecretary = "secretaire@lauriers.test";
    static constexpr const char* kHorizon = "enseignant.directeur@horizon.test";  // teacher and director at Horizon only

    // Serge's slot of `classroom` and `course` (names) on his dashboard.
    std::pair<std::string, std::string> taught(const std::string& classroom, const std::string& course) {
        // Reads the ids from the teacher's own timetable, so a test only uses a class and course
        // pair he really teaches. When the pair is missing, ADD_FAILURE records the failure
        // without stopping the test. The empty pair then yields URLs whose status checks fail
        // further on.
        auto d = GET("/api/dashboard/teacher?schoolId=1", kSerge).json();
        for (auto& s : d.at("timetable").as_array())
            if (str(s.at("classroom").at("name")) == classroom && str(s.at("course").at("name")) == course)
                return {str(s.at("classroom").at("id")), str(s.at("course").at("id"))};
        ADD_FAILURE() << "Serge does not teach " << course << " in " << classroom;
        return {};
    }
    // EXPECT_EQ does not stop the test, so a refused read is reported and parsing still goes on.
    bj::object policies(const std::string& who = kDirector) {
        auto r = GET("/api/schools/1/grading-policy", who);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // Finds a policy by its display name among the director's view of school 1, returning an empty
    // object after a recorded failure.
    bj::object policyNamed(const std::string& name) {
        auto list = policies();
        for (auto& p : list.at("policies").as_array())
            if (str(p.at("name")) == name) return p.as_object();
        ADD_FAILURE() << "no policy " << name;
        return {};
    }
    // A minimal body that passes validation: one category whose slug "interro" matches nothing but
    // AVG(ALL), and an empty level list, so it clashes with no existing policy. Each validation
    // case below breaks exactly one field of a fresh copy.
    static bj::object newPolicy() {
        return bj::object{{"name", "Essai"},
                          {"gradeScale", "numerical_20"},
                          {"formula", "AVG(ALL)"},
                          {"passingGrade", 10},
                          {"categories", bj::array{bj::object{{"name", "Interrogation"}, {"slug", "interro"},
                                                              {"defaultMaxGrade", 20}, {"defaultCoefficient", 1}}}},
                          {"levels", bj::array{}}};
    }
    // The class's policy context as its teacher reads it.
    bj::object context(const std::string& classroom) {
        // Returns the class's policy, its periods and the current period id, as the teacher reads
        // them.
        auto r = GET("/api/classrooms/" + classroom + "/grading-policy", kSerge);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // Looks up period and category ids by the name or slug shown to users. These are the ids the
    // assessment endpoints take.
    std::string period(const bj::object& ctx, const std::string& name) {
        for (auto& p : ctx.at("periods").as_array())
            if (str(p.at("name")) == name) return str(p.at("id"));
        ADD_FAILURE() << "no period " << name;
        return {};
    }
    std::string category(const bj::object& ctx, const std::string& slug) {
        for (auto& c : ctx.at("policy").at("categories").as_array())
            if (str(c.at("slug")) == slug) return str(c.at("id"));
        ADD_FAILURE() << "no category " << slug;
        return {};
    }
};
Server* Grading::clocked = nullptr;

TEST_F(Grading, PoliciesCoverEachLevelOnceAndAreValidated) {
    auto list = policies();
    // The level "6e" is already covered by some policy of school 1; the 409 case below relies on
    // that.
    EXPECT_FALSE(list.at("policies").as_array().empty());
    auto& assigned = list.at("assignedLevels").as_array();
    EXPECT_NE(std::find(assigned.begin(), assigned.end(), bj::value("6e")), assigned.end());
    EXPECT_TRUE(list.at("levelsByCycle").at("COLLEGE").is_array());
    EXPECT_EQ(list.at("levelLabels").at("Tle"), "Terminale");
    // The dean reads the same list as the director: same number of policies.
    EXPECT_EQ(policies(kDean).at("policies").as_array().size(), list.at("policies").as_array().size());

    // Validation: one broken field at a time.
    struct Bad {
        const char* what;
        std::function<void(bj::object&)> change;
        int status;
        // A null field means the case checks only the status and message, not which field is
        // blamed.
        const char* field;
    };
    // 400 marks a value of the wrong JSON type, 422 a well-typed value that breaks a rule, and 409
    // a clash with another policy.
    const Bad cases[] = {
        {"no name", [](bj::object& b) { b["name"] = "  "; }, 422, "name"},
        {"unknown scale", [](bj::object& b) { b["gradeScale"] = "sur_100"; }, 422, "gradeScale"},
        {"formula with an unknown slug", [](bj::object& b) { b["formula"] = "AVG(devoir)"; }, 422, "formula"},
        {"formula cut short", [](bj::object& b) { b["formula"] = "(AVG(interro)"; }, 422, "formula"},
        {"no category", [](bj::object& b) { b["categories"] = bj::array{}; }, 422, "categories"},
        {"slug of a function word",
         [](bj::object& b) { b["categories"].as_array()[0].as_object()["slug"] = "MOY"; }, 422, "categories"},
        {"slug with a space",
         [](bj::object& b) { b["categories"].as_array()[0].as_object()["slug"] = "devoir surveillé"; }, 422, "categories"},
        {"two equal slugs",
         [](bj::object& b) {
             // The second category differs in name and maximum but repeats the slug "interro", and
             // the duplicate alone is enough for a 422.
             b["categories"].as_array().push_back(bj::object{{"name", "Autre"}, {"slug", "interro"},
                                                              {"defaultMaxGrade", 10}, {"defaultCoefficient", 1}});
         },
         422, "categories"},
        {"maximum grade 0",
         [](bj::object& b) { b["categories"].as_array()[0].as_object()["defaultMaxGrade"] = 0; }, 422, "categories"},
        {"passing grade above the scale", [](bj::object& b) { b["passingGrade"] = 20.5; }, 422, "passingGrade"},
        {"passing grade with three decimals", [](bj::object& b) { b["passingGrade"] = 9.125; }, 422, "passingGrade"},
        {"passing grade as text", [](bj::object& b) { b["passingGrade"] = "dix"; }, 400, "passingGrade"},
        {"a level of another policy", [](bj::object& b) { b["levels"] = bj::array{"6e"}; }, 409, nullptr},
    };
    // A fresh body per case, so each change is tested alone and none carries over to the next.
    for (const auto& c : cases) {
        auto body = newPolicy();
        c.change(body);
        auto r = SEND("POST", "/api/schools/1/grading-policy", kDirector, body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (c.field) EXPECT_EQ(r.json().at("field"), c.field) << c.what;
        EXPECT_FALSE(r.message().empty()) << c.what;
    }
    // Collège Horizon has no nursery class: its policies cannot name that level.
    auto untaught = newPolicy();
    // "M1" is refused by Horizon with a 422 on "levels", unlike the 409 for a level already taken
    // in school 1.
    untaught["levels"] = bj::array{"M1"};
    auto nursery = SEND("POST", "/api/schools/2/grading-policy", kHorizon, untaught);
    EXPECT_EQ(nursery.status, 422) << nursery.body;
    EXPECT_EQ(nursery.json().at("field"), "levels");
    // The immediately called lambda builds the cut-short body inline without a named variable.
    auto cut = SEND("POST", "/api/schools/1/grading-policy", kDirector,
                    [] { auto b = newPolicy(); b["formula"] = "(AVG(interro)"; return b; }());
    // Positions count from 1: "(AVG(interro)" is 13 characters, so the missing closing parenthesis
    // is expected at position 14, just past the end.
    EXPECT_EQ(cut.message(), "Formule invalide : Parenthèse fermante attendue à la position 14.");

    // Create, edit (a slug renamed, a category added, the scale changed), then delete.
    auto made = SEND("POST", "/api/schools/1/grading-policy", kDean, newPolicy());
    ASSERT_EQ(made.status, 201) << made.body;
    auto saved = made.json().at("policy").as_object();
    EXPECT_EQ(saved.at("formula"), "AVG(ALL)");
    EXPECT_EQ(saved.at("passingGrade"), 10);
    auto edit = newPolicy();
    // The same POST with an id updates rather than creates, and answers 200. The first category
    // keeps its id, so it is edited in place with its slug renamed. The second has no id, so it is
    // added. The formula is rewritten to use the new slugs.
    edit["id"] = saved.at("id");
    edit["gradeScale"] = "numerical_10";
    edit["passingGrade"] = 5.5;
    edit["formula"] = "(interro_1 + 2 * exam) / 3";
    edit["categories"] = bj::array{
        bj::object{{"id", saved.at("categories").at(0).at("id")}, {"name", "Interrogation"}, {"slug", "interro_1"},
                   {"defaultMaxGrade", 10}, {"defaultCoefficient", 1.5}},
        bj::object{{"name", "Examen"}, {"slug", "exam"}, {"defaultMaxGrade", 10}, {"defaultCoefficient", 2}}};
    auto updated = SEND("POST", "/api/schools/1/grading-policy", kDirector, edit);
    ASSERT_EQ(updated.status, 200) << updated.body;
    auto after = updated.json().at("policy");
    EXPECT_EQ(after.at("categories").at(0).at("id"), saved.at("categories").at(0).at("id"));
    // The coefficient of 1.5 and the passing grade of 5.5 come back unrounded, and 5.5 fits the
    // new scale out of 10.
    EXPECT_EQ(after.at("categories").at(0).at("defaultCoefficient"), 1.5);
    EXPECT_EQ(after.at("passingGrade"), 5.5);
    auto id = str(saved.at("id"));
    // The teacher is refused, as is Horizon's director, whose school is not the policy's. The
    // director succeeds once; after that the policy is gone and the id gives 404.
    EXPECT_EQ(SEND("DELETE", "/api/grading-policies/" + id, kSerge, bj::object{}).status, 403);
    EXPECT_EQ(SEND("DELETE", "/api/grading-policies/" + id, kHorizon, bj::object{}).status, 403);
    EXPECT_EQ(SEND("DELETE", "/api/grading-policies/" + id, kDirector, bj::object{}).status, 200);
    EXPECT_EQ(SEND("DELETE", "/api/grading-policies/" + id, kDirector, bj::object{}).status, 404);

    // Another school's policy cannot be edited through this school's address.
    auto horizonPolicies = GET("/api/schools/2/grading-policy", kHorizon).json().at("policies").as_array();
    ASSERT_FALSE(horizonPolicies.empty());
    auto foreign = newPolicy();
    foreign["id"] = horizonPolicies.at(0).at("id");
    // The id exists, but not in school 1, so the update through school 1's path reports it as not
    // found (404) instead of touching it.
    EXPECT_EQ(SEND("POST", "/api/schools/1/grading-policy", kDirector, foreign).status, 404);
}

TEST_F(Grading, OnlyPedagogyLeadsReadAndWritePolicies) {
    // Teachers, supervisors and secretaries of school 1, and a director of another school, all get
    // 403 for both reading and writing.
    for (const char* who : {kSerge, kSupervisor, kSecretary, kHorizon}) {
        EXPECT_EQ(GET("/api/schools/1/grading-policy", who).status, 403) << who;
        EXPECT_EQ(SEND("POST", "/api/schools/1/grading-policy", who, newPolicy()).status, 403) << who;
    }
    // The request goes without any token and is refused with 401 before any role is checked.
    EXPECT_EQ(get("/api/schools/1/grading-policy", "", *clocked).status, 401);
}

TEST_F(Grading, TheFormulaTestAnswersResultsAndPositionedErrors) {
    // Even an invalid formula answers 200; its problems come back as valid false and a list of
    // messages, not as an HTTP error.
    auto test = [&](const std::string& formula, const bj::object& data, const bj::array& slugs) {
        auto r = SEND("POST", "/api/grading/test-formula", kDean,
                      bj::object{{"formula", formula}, {"testData", data}, {"categorySlugs", slugs}});
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    };
    auto general = test("(AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir))",
                        bj::object{{"interro", bj::array{12, 15}}, {"devoir", bj::array{8, 11.5}}},
                        bj::array{"interro", "devoir", ""});
    EXPECT_EQ(general.at("valid"), true);
    EXPECT_EQ(general.at("result"), 11);  // (13.5 + 8 + 11.5) / (1 + 2)
    EXPECT_TRUE(general.at("errors").as_array().empty());
    // A blank category sends nothing: its average is missing, and so is the result.
    auto empty = test("AVG(interro) + AVG(devoir)", bj::object{{"interro", bj::array{12}}}, bj::array{"interro", "devoir"});
    EXPECT_EQ(empty.at("valid"), true);
    EXPECT_TRUE(empty.at("result").is_null());
    auto unknown = test("AVG(interro) + devoirs", {}, bj::array{"interro"});
    EXPECT_EQ(unknown.at("valid"), false);
    // Counting from 1, "devoirs" begins at the 16th character of "AVG(interro) + devoirs".
    EXPECT_EQ(unknown.at("errors"), (bj::array{"Identifiant inconnu « devoirs » à la position 16."}));
    auto zero = test("1/0", {}, {});
    EXPECT_EQ(zero.at("valid"), false);
    // A constant division by zero is caught, and placed at the "/" in position 2.
    EXPECT_EQ(zero.at("errors"), (bj::array{"Division par zéro à la position 2."}));
    // The slug list is checked too: with "Devoir" in it, the same AVG(ALL) that passes elsewhere
    // comes back invalid.
    auto slug = test("AVG(ALL)", {}, bj::array{"Devoir"});
    EXPECT_EQ(slug.at("valid"), false);
    // A 600-character formula is still answered with 200 and reported invalid.
    EXPECT_EQ(test(std::string(600, '1'), {}, {}).at("valid"), false);
    // testData must be an object; a string makes the whole request a 400, unlike a formula error.
    EXPECT_EQ(SEND("POST", "/api/grading/test-formula", kDean, bj::object{{"formula", "1"}, {"testData", "x"}}).status, 400);
    EXPECT_EQ(send("POST", "/api/grading/test-formula", "", json(bj::object{{"formula", "1"}}), {}, *clocked).status, 401);
}

TEST_F(Grading, ATeacherGradesHisClassAndSeesAveragesAndRanks) {
    auto [classroom, course] = taught("3e A", "Physique-Chimie");
    auto ctx = context(classroom);
    // 3e A falls under the "Notation Collège" policy, with three terms.
    EXPECT_EQ(ctx.at("policy").at("name"), "Notation Collège");
    ASSERT_EQ(ctx.at("periods").as_array().size(), 3u);
    // The test clock's date puts the current period in the second term.
    EXPECT_EQ(str(ctx.at("currentPeriodId")), period(ctx, "Trimestre 2"));
    // Everything is made in the third term, so the demo grades of the current term do not mix into
    // the counts and averages checked below.
    const auto term = period(ctx, "Trimestre 3");  // empty so far
    const auto base = "/api/courses/" + course + "/classrooms/" + classroom;

    // Makes an assessment dated in April with the given category slug, maximum and title, and
    // returns its id.
    auto create = [&](const std::string& slug, double max, const std::string& title) {
        auto r = SEND("POST", "/api/assessments", kSerge,
                      bj::object{{"courseId", course}, {"classroomId", classroom}, {"periodId", term},
                                 {"categoryId", category(ctx, slug)}, {"title", title}, {"date", "2027-04-12"},
                                 {"maxGrade", max}, {"coefficient", 1}, {"description", ""}});
        EXPECT_EQ(r.status, 201) << r.body;
        return str(r.json().at("assessment").at("id"));
    };
    const auto interro = create("interro", 10, "Interrogation sur l'électricité");
    const auto devoir = create("devoir", 20, "Devoir n°1");
    auto items = GET(base + "/assessments?periodId=" + term, kSerge).json().at("items").as_array();
    ASSERT_EQ(items.size(), 2u);
    // The list is in creation order here, with the interro first. The empty description sent at
    // creation reads back as null.
    EXPECT_EQ(items.at(0).at("maxGrade"), 10);
    EXPECT_TRUE(items.at(0).at("description").is_null());

    // The grade sheet lists one line per student of the class, ungraded at first; the test needs
    // at least five lines, st[0] to st[4].
    auto sheet = GET("/api/assessments/" + interro + "/grades", kSerge).json();
    EXPECT_EQ(sheet.at("assessment").at("maxGrade"), 10);
    auto lines = sheet.at("items").as_array();
    ASSERT_GE(lines.size(), 5u);
    std::vector<std::string> st;
    for (auto& l : lines) st.push_back(str(l.at("studentId")));
    // Builds one grade line for the i-th student; value may be a number, a string or null, and
    // comment is always null.
    auto line = [&](std::size_t i, bj::value value, bool absent = false) {
        return bj::object{{"studentId", st[i]}, {"value", value}, {"isAbsent", absent}, {"comment", nullptr}};
    };
    // The maximum is the assessment's: 10.5 on an interro out of 10 is refused, with nothing saved.
    auto above = SEND("POST", "/api/assessments/" + interro + "/grades", kSerge, bj::object{{"grades", bj::array{line(0, 8), line(1, 10.5)}}});
    EXPECT_EQ(above.status, 422) << above.body;
    EXPECT_EQ(above.message(), "Note : 10 au plus.");
    // A grade with three decimals is refused, as is a negative one. A grade sent as text is a 400,
    // a type error.
    EXPECT_EQ(SEND("POST", "/api/assessments/" + interro + "/grades", kSerge, bj::object{{"grades", bj::array{line(0, 9.255)}}}).status, 422);
    EXPECT_EQ(SEND("POST", "/api/assessments/" + interro + "/grades", kSerge, bj::object{{"grades", bj::array{line(0, -1)}}}).status, 422);
    EXPECT_EQ(SEND("POST", "/api/assessments/" + interro + "/grades", kSerge, bj::object{{"grades", bj::array{line(0, "8")}}}).status, 400);
    // The first line is still null, so none of the refused batches saved anything.
    EXPECT_EQ(GET("/api/assessments/" + interro + "/grades", kSerge).json().at("items").at(0).at("value"), nullptr);

    // Interro on 10 (x2 on the scale), devoir on 20:
    //   st0: interro 8 (16), devoir 14  -> (16 + 14) / 2 = 15
    //   st1: interro 5 (10), devoir 10  -> 10
    //   st2: absent at the interro, devoir 15 -> no interro average: none
    //   st3: interro 10 (20), devoir 10 -> 15 (ties st0)
    //   the others: nothing.
    auto saveI = SEND("POST", "/api/assessments/" + interro + "/grades", kSerge,
                      bj::object{{"grades", bj::array{line(0, 8), line(1, 5), line(2, 7, true), line(3, 10)}}});
    ASSERT_EQ(saveI.status, 200) << saveI.body;
    auto saveD = SEND("POST", "/api/assessments/" + devoir + "/grades", kSerge,
                      bj::object{{"grades", bj::array{line(0, 14), line(1, 10), line(2, 15), line(3, 10)}}});
    ASSERT_EQ(saveD.status, 200) << saveD.body;
    // Saving one line keeps the others; clearing a line removes its grade.
    ASSERT_EQ(SEND("POST", "/api/assessments/" + interro + "/grades", kSerge, bj::object{{"grades", bj::array{line(4, 6)}}}).status, 200);
    ASSERT_EQ(SEND("POST", "/api/assessments/" + interro + "/grades", kSerge, bj::object{{"grades", bj::array{line(4, nullptr)}}}).status, 200);
    auto graded = GET("/api/assessments/" + interro + "/grades", kSerge).json().at("items").as_array();
    EXPECT_EQ(graded.at(0).at("value"), 8);
    EXPECT_EQ(graded.at(2).at("isAbsent"), true);
    EXPECT_TRUE(graded.at(2).at("value").is_null());
    EXPECT_TRUE(graded.at(4).at("value").is_null());
    // The interro counts 4 lines, st0 to st3. The absent st2 is included, and the cleared st4 is
    // not.
    EXPECT_EQ(GET(base + "/assessments?periodId=" + term, kSerge).json().at("items").at(0).at("gradesCount"), 4);
    // Lowering the maximum below a grade is refused.
    EXPECT_EQ(SEND("PATCH", "/api/assessments/" + interro, kSerge, bj::object{{"maxGrade", 9}}).status, 409);

    auto averages = GET(base + "/averages?periodId=" + term, kSerge);
    ASSERT_EQ(averages.status, 200) << averages.body;
    auto a = averages.json().as_object();
    EXPECT_EQ(a.at("policy").at("name"), "Notation Collège");
    std::map<std::string, bj::object> by;
    for (auto& s : a.at("students").as_array()) by[str(s.at("studentId"))] = s.as_object();
    // Ties share a rank and the next rank skips past them. st0 and st3 are both 1 with 15, and st1
    // with 10 is 3, not 2.
    EXPECT_EQ(by[st[0]].at("average"), 15);
    EXPECT_EQ(by[st[0]].at("rank"), 1);
    EXPECT_EQ(by[st[3]].at("average"), 15);
    EXPECT_EQ(by[st[3]].at("rank"), 1);
    EXPECT_EQ(by[st[1]].at("average"), 10);
    EXPECT_EQ(by[st[1]].at("rank"), 3);
    // With the interro missing, the formula gives st2 no average and so no rank. His gradesCount
    // of 1 counts only the devoir, since the absence carries no value.
    EXPECT_TRUE(by[st[2]].at("average").is_null());
    EXPECT_TRUE(by[st[2]].at("rank").is_null());
    EXPECT_EQ(by[st[2]].at("gradesCount"), 1);
    EXPECT_EQ(by[st[4]].at("gradesCount"), 0);
    auto stats = a.at("statistics");
    // Only the three students with an average count as graded, while totalStudents is every line
    // of the sheet.
    EXPECT_EQ(stats.at("gradedStudents"), 3);
    EXPECT_EQ(stats.at("totalStudents"), static_cast<std::int64_t>(lines.size()));
    EXPECT_EQ(stats.at("highest"), 15);
    EXPECT_EQ(stats.at("lowest"), 10);
    // (15 + 15 + 10) / 3 = 13.333…, rounded to two decimals.
    EXPECT_EQ(stats.at("classAverage"), 13.33);

    // The parents of a graded student hear of each new or changed grade (an absence too), not of a
    // line sent again unchanged.
    auto told = [&](const std::string& student) {
        return sql("SELECT COUNT(*) FROM notifications n JOIN student_parents p ON p.user_id = n.user_id "
                   "WHERE n.type = 'child_grade' AND p.student_id = $1",
                   {std::stoll(student)}, *clocked)
            .first()
            .integer(0);
    };
    auto parentsOf = [&](const std::string& student) {
        return sql("SELECT COUNT(*) FROM student_parents WHERE student_id = $1", {std::stoll(student)}, *clocked)
            .first()
            .integer(0);
    };
    // st2 had two events: the interro absence and the devoir grade of 15. So each of his parents
    // was told twice.
    EXPECT_EQ(told(st[2]), 2 * parentsOf(st[2]));
    // The devoir line sent again with the same 15 adds no notification.
    ASSERT_EQ(SEND("POST", "/api/assessments/" + devoir + "/grades", kSerge, bj::object{{"grades", bj::array{line(2, 15)}}}).status, 200);
    EXPECT_EQ(told(st[2]), 2 * parentsOf(st[2]));

    // Deleting the assessment removes it and its grades.
    EXPECT_EQ(SEND("DELETE", "/api/assessments/" + devoir, kSerge, bj::object{}).status, 200);
    EXPECT_EQ(GET(base + "/assessments?periodId=" + term, kSerge).json().at("items").as_array().size(), 1u);
    EXPECT_EQ(GET("/api/assessments/" + devoir + "/grades", kSerge).status, 404);
}

TEST_F(Grading, AssessmentsBelongToTheTeacherOfTheClassAndCourse) {
    auto [classroom, course] = taught("6e A", "SVT");
    auto ctx = context(classroom);
    // Unlike the previous test, this one works in the current term.
    const auto term = str(ctx.at("currentPeriodId"));
    const auto base = "/api/courses/" + course + "/classrooms/" + classroom;
    // An assessment of this term to work on.
    auto first = SEND("POST", "/api/assessments", kSerge,
                      bj::object{{"courseId", course}, {"classroomId", classroom}, {"periodId", term},
                                 {"categoryId", category(ctx, "interro")}, {"title", "Interrogation n°3"},
                                 {"date", "2027-02-04"}, {"maxGrade", 20}, {"coefficient", 1}});
    ASSERT_EQ(first.status, 201) << first.body;
    const auto assessment = str(first.json().at("assessment").at("id"));
    ASSERT_EQ(GET(base + "/assessments?periodId=" + term, kSerge).status, 200);

    // Pedagogy leads read; a supervisor, a teacher of another school or of another course do not.
    EXPECT_EQ(GET(base + "/assessments?periodId=" + term, kDean).status, 200);
    EXPECT_EQ(GET(base + "/averages?periodId=" + term, kDirector).status, 200);
    // The supervisor, Horizon's director and the secretary are refused every read and write on
    // this class and its assessment.
    for (const char* who : {kSupervisor, kHorizon, kSecretary}) {
        EXPECT_EQ(GET(base + "/assessments?periodId=" + term, who).status, 403) << who;
        EXPECT_EQ(GET(base + "/averages?periodId=" + term, who).status, 403) << who;
        EXPECT_EQ(GET("/api/assessments/" + assessment + "/grades", who).status, 403) << who;
        EXPECT_EQ(SEND("POST", "/api/assessments/" + assessment + "/grades", who, bj::object{{"grades", bj::array{}}}).status, 403) << who;
        EXPECT_EQ(SEND("PATCH", "/api/assessments/" + assessment, who, bj::object{{"title", "x"}}).status, 403) << who;
        EXPECT_EQ(GET("/api/classrooms/" + classroom + "/grading-policy", who).status, 403) << who;
    }
    // Validation of a new assessment.
    auto body = [&] {
        return bj::object{{"courseId", course}, {"classroomId", classroom}, {"periodId", term},
                          {"categoryId", category(ctx, "devoir")}, {"title", "Devoir n°2"}, {"date", "2027-02-10"},
                          {"maxGrade", 20}, {"coefficient", 2}};
    };
    struct Bad {
        const char* what;
        std::function<void(bj::object&)> change;
        int status;
    };
    // A malformed or unknown value in the body is a 422. An unknown period is a 404, and naming a
    // membership that is not the teacher's is a 403.
    const Bad cases[] = {
        {"no title", [](bj::object& b) { b["title"] = " "; }, 422},
        {"no date", [](bj::object& b) { b.erase("date"); }, 422},
        {"31 February", [](bj::object& b) { b["date"] = "2027-02-31"; }, 422},
        {"maximum null", [](bj::object& b) { b["maxGrade"] = nullptr; }, 422},
        {"maximum 0", [](bj::object& b) { b["maxGrade"] = 0; }, 422},
        {"coefficient null", [](bj::object& b) { b["coefficient"] = nullptr; }, 422},
        {"negative coefficient", [](bj::object& b) { b["coefficient"] = -1; }, 422},
        {"category of no policy of the class", [](bj::object& b) { b["categoryId"] = "999999"; }, 422},
        {"unknown period", [](bj::object& b) { b["periodId"] = "999999"; }, 404},
        {"someone else's membership", [](bj::object& b) { b["membershipId"] = "1"; }, 403},
    };
    for (const auto& c : cases) {
        auto b = body();
        c.change(b);
        auto r = SEND("POST", "/api/assessments", kSerge, b);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    }
    // Horizon's director and the supervisor cannot create an assessment here, even with a valid
    // body.
    EXPECT_EQ(SEND("POST", "/api/assessments", kHorizon, body()).status, 403);
    EXPECT_EQ(SEND("POST", "/api/assessments", kSupervisor, body()).status, 403);
    // A course he does not teach in that class.
    auto maths = GET("/api/courses?search=Math%C3%A9matiques", kSerge);
    ASSERT_EQ(maths.status, 200) << maths.body;
    auto wrong = body();
    wrong["courseId"] = maths.json().at("items").at(0).at("id");
    EXPECT_EQ(SEND("POST", "/api/assessments", kSerge, wrong).status, 403);

    auto made = SEND("POST", "/api/assessments", kSerge, body());
    ASSERT_EQ(made.status, 201) << made.body;
    auto id = str(made.json().at("assessment").at("id"));
    // The coefficient of 2 is stored as given, not replaced by the category's default.
    EXPECT_EQ(made.json().at("assessment").at("coefficient"), 2);
    // PATCH is partial; a null description clears it.
    ASSERT_EQ(SEND("PATCH", "/api/assessments/" + id, kSerge, bj::object{{"description", "Chapitre 4"}}).status, 200);
    // PATCH changes only the fields sent: the title stays, the description set just before is
    // cleared by null, and the maximum can rise to 40 since no grade limits it.
    auto cleared = SEND("PATCH", "/api/assessments/" + id, kSerge, bj::object{{"description", nullptr}, {"maxGrade", 40}});
    ASSERT_EQ(cleared.status, 200) << cleared.body;
    EXPECT_TRUE(cleared.json().at("assessment").at("description").is_null());
    EXPECT_EQ(cleared.json().at("assessment").at("title"), "Devoir n°2");
    EXPECT_EQ(cleared.json().at("assessment").at("maxGrade"), 40);
    // A student of another class is refused.
    auto other6b = taught("6e B", "SVT").first;
    auto otherSheet = GET("/api/classrooms/" + other6b + "/students", kSerge).json().at("items").as_array();
    ASSERT_FALSE(otherSheet.empty());
    auto stranger = SEND("POST", "/api/assessments/" + id + "/grades", kSerge,
                         bj::object{{"grades", bj::array{bj::object{{"studentId", otherSheet.at(0).at("id")}, {"value", 12}, {"isAbsent", false}}}}});
    EXPECT_EQ(stranger.status, 422) << stranger.body;
    // The policy of a class in use cannot be deleted, nor can a category its assessments use be removed.
    auto collegePolicy = policyNamed("Notation Collège");
    // "Notation Collège" governs classes that have assessments, so deleting it is refused with
    // 409.
    EXPECT_EQ(SEND("DELETE", "/api/grading-policies/" + str(collegePolicy.at("id")), kDirector, bj::object{}).status, 409);
    // The copy keeps only the first category. AVG(ALL) is used so the formula names no dropped
    // slug, and gradeScale is left out of the update. Since "interro" and "devoir" are distinct,
    // at least one category used by this class's two assessments is dropped, which gives the 409.
    auto keepOne = collegePolicy;
    keepOne["categories"] = bj::array{collegePolicy.at("categories").at(0)};
    keepOne["formula"] = "AVG(ALL)";
    keepOne.erase("gradeScale");
    auto removed = SEND("POST", "/api/schools/1/grading-policy", kDirector, keepOne);
    EXPECT_EQ(removed.status, 409) << removed.body;
    // Only the second assessment is removed; the first of this test remains.
    EXPECT_EQ(SEND("DELETE", "/api/assessments/" + id, kSerge, bj::object{}).status, 200);
}

}  // namespace
