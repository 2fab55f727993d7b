// Roles, dashboards and the per-school access rule.
#include <gtest/gtest.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {
// Copies each element of a JSON array of strings into a vector, keeping the array order. as_array
// and as_string throw on any other shape, and that throw fails the calling test.
std::vector<std::string> strings(const bj::value& v) {
    std::vector<std::string> out;
    for (auto& x : v.as_array()) out.emplace_back(x.as_string());
    return out;
}
// Scans the direction dashboard's availableSchools for this token and returns the id of the first
// school whose name matches exactly. It returns an empty string when no such school is offered, so
// a later "?schoolId=" query would carry no id at all.
std::string idOfSchool(const std::string& token, const std::string& name) {
    auto d = get("/api/dashboard/director", token).json();
    for (auto& s : d.at("availableSchools").as_array())
        if (s.at("name").as_string() == name) return std::string(s.at("id").as_string());
    return {};
}
}  // namespace

// One expected row per demo account: the roles it holds in order, whether the direction dashboard
// opens, which school that dashboard picks when no schoolId is given, how many schools it offers,
// and whether the teacher dashboard opens.
struct RoleCase {
    const char* account;
    std::vector<std::string> roles;
    bool directorAccess;
    const char* defaultSchool;  // served without schoolId ("" when no access)
    // Expected length of the direction dashboard's availableSchools; it is 0 for the rows whose
    // directorAccess is false.
    std::size_t available;
    bool teacherAccess;
};

// Roles are read twice, from /api/me/roles and from the login answer. Both are compared as
// vectors, so order matters as well as content: an account holding two roles must list them in the
// order given in its row.
TEST(Roles, EachDemoAccountGetsItsRolesAndWorkspaces) {
    const std::vector<RoleCase> cases{
        {"admin@norbela.test", {"ROLE_ADMIN"}, true, "Complexe Scolaire Les Lauriers", 2, false},
        {"directeur@lauriers.test", {"ROLE_DIRECTOR"}, true, "Complexe Scolaire Les Lauriers", 2, false},
        {"comptable@lauriers.test", {"ROLE_ACCOUNTANT"}, true, "Complexe Scolaire Les Lauriers", 1, false},
        {"enseignant@lauriers.test", {"ROLE_TEACHER"}, false, "", 0, true},
        {"caissier@lauriers.test", {"ROLE_CASHIER"}, false, "", 0, false},
        {"enseignant.directeur@horizon.test", {"ROLE_DIRECTOR", "ROLE_TEACHER"}, true, "Collège Horizon", 1, true},
        {"polyvalent@lauriers.test", {"ROLE_SECRETARY", "ROLE_ACCOUNTANT"}, true, "Complexe Scolaire Les Lauriers", 2, false},
    };
    for (const auto& c : cases) {
        // Tags every failure in this iteration with the account, so a failing row can be told from
        // the others.
        SCOPED_TRACE(c.account);
        auto s = login(c.account);
        auto roles = strings(get("/api/me/roles", s.token).json().at("roles"));
        EXPECT_EQ(roles, c.roles);
        EXPECT_EQ(strings(s.answer["roles"]), c.roles);
        auto d = get("/api/dashboard/director", s.token);
        // ASSERT_EQ returns from the whole test, not just this iteration, so the accounts after a
        // non-200 dashboard are not checked at all.
        ASSERT_EQ(d.status, 200);
        auto dj = d.json().as_object();
        EXPECT_EQ(dj["hasAccess"].as_bool(), c.directorAccess);
        // A refused account still gets a 200 carrying an empty availableSchools list. Every
        // account sees the same academic year label.
        EXPECT_EQ(dj["availableSchools"].as_array().size(), c.available);
        EXPECT_EQ(dj["academicYear"].at("label"), "2026-2027");
        // The school and the six sections are only required when access is granted. A refused
        // answer is checked only for its message.
        if (c.directorAccess) {
            EXPECT_EQ(dj["school"].at("name"), c.defaultSchool);
            for (auto f : {"statistics", "pendingRequests", "sessionControl", "onlineServices", "membership", "user"})
                EXPECT_TRUE(dj.contains(f)) << f;
        } else {
            EXPECT_EQ(dj["message"], "Vous n'avez pas accès à l'espace de direction.");
        }
        // The teacher dashboard answers every account with the same five keys, whatever hasAccess
        // says, including accounts that hold no teacher role.
        auto t = get("/api/dashboard/teacher", s.token).json().as_object();
        EXPECT_EQ(t["hasAccess"].as_bool(), c.teacherAccess);
        for (auto f : {"school", "availableSchools", "membership", "user", "academicYear"}) EXPECT_TRUE(t.contains(f)) << f;
    }
}

// The account holds two roles at its default school but only one at the other school. Asking for
// the other school by id must serve that school, list only the role held there with its French
// label, and show QR session control disabled there.
TEST(Dashboard, AskedSchoolIsServedWithTheRolesHeldThere) {
    auto s = login("polyvalent@lauriers.test");
    auto horizon = idOfSchool(s.token, "Collège Horizon");
    auto d = get("/api/dashboard/director?schoolId=" + horizon, s.token).json();
    EXPECT_EQ(d.at("school").at("id").as_string(), horizon);
    EXPECT_EQ(strings(d.at("membership").at("roles")), std::vector<std::string>{"ROLE_ACCOUNTANT"});
    EXPECT_EQ(strings(d.at("membership").at("roleLabels")), std::vector<std::string>{"Comptable"});
    EXPECT_EQ(d.at("sessionControl").at("qrEnabled"), false);
}

// Asked school ids outside the accountant's own, one of them absent from the database, are not
// refused. The answer keeps hasAccess and serves the school the plain call returned. Only an id
// that does not parse as a number is a 400.
TEST(Dashboard, SchoolOutsideTheUsersOnesFallsBackToHisDefault) {
    auto s = login("comptable@lauriers.test");
    auto own = get("/api/dashboard/director", s.token).json().at("school").at("id");
    for (std::string asked : {"2", "999999"}) {
        auto d = get("/api/dashboard/director?schoolId=" + asked, s.token).json();
        EXPECT_EQ(d.at("hasAccess"), true);
        EXPECT_EQ(d.at("school").at("id"), own);
    }
    EXPECT_EQ(get("/api/dashboard/director?schoolId=abc", s.token).status, 400);
}

TEST(Dashboard, CountsAndPendingRequests) {
    auto s = login("directeur@lauriers.test");
    auto d = get("/api/dashboard/director", s.token).json();
    auto& st = d.at("statistics");
    // Later demo data adds staff: the demo accounts alone are 11 members, 1 of them a teacher.
    EXPECT_GE(st.at("totalStaff").as_int64(), 11);
    // At least one teacher, and strictly fewer teachers than staff, so not every member counts as
    // a teacher.
    EXPECT_GE(st.at("teacherCount").as_int64(), 1);
    EXPECT_LT(st.at("teacherCount").as_int64(), st.at("totalStaff").as_int64());
    // The count must equal the length of the listed requests, so the dashboard is expected to list
    // every pending request rather than a subset of them.
    EXPECT_EQ(st.at("pendingRequestsCount").as_int64(), (std::int64_t)d.at("pendingRequests").as_array().size());
    EXPECT_EQ(d.at("onlineServices").at("recruitmentEnabled"), true);
}

// Reads the first pending request of each school through the director's two dashboard views. All
// refusals are checked before the one acceptance, so that the counts compared later differ only by
// that acceptance.
TEST(MembershipRequests, OnlyTheDirectionOfTheOwningSchoolDecides) {
    auto director = login("directeur@lauriers.test");
    auto lauriers = get("/api/dashboard/director", director.token).json();
    auto horizonId = idOfSchool(director.token, "Collège Horizon");
    auto horizon = get("/api/dashboard/director?schoolId=" + horizonId, director.token).json();
    ASSERT_FALSE(lauriers.at("pendingRequests").as_array().empty());
    ASSERT_FALSE(horizon.at("pendingRequests").as_array().empty());
    std::string lauriersReq(lauriers.at("pendingRequests").as_array()[0].at("id").as_string());
    std::string horizonReq(horizon.at("pendingRequests").as_array()[0].at("id").as_string());

    // Another school's request, and a staff member without a direction role: 403.
    auto principal = login("principal@lauriers.test");
    EXPECT_EQ(send("POST", "/api/membership-requests/" + horizonReq + "/accept", principal.token, "{}").status, 403);
    auto secretary = login("polyvalent@lauriers.test");
    EXPECT_EQ(send("POST", "/api/membership-requests/" + lauriersReq + "/accept", secretary.token, "{}").status, 403);
    // An unknown request id gives 404 for a director who would otherwise be allowed.
    EXPECT_EQ(send("POST", "/api/membership-requests/999999/accept", director.token, "{}").status, 404);

    // Accepting moves the applicant from the pending list into staff. Against the dashboard read
    // before the refusals, pendingRequestsCount drops by 1 and totalStaff rises by 1.
    auto ok = send("POST", "/api/membership-requests/" + lauriersReq + "/accept", director.token, "{}");
    ASSERT_EQ(ok.status, 200);
    auto accepted = get("/api/dashboard/director", director.token).json();
    EXPECT_EQ(accepted.at("statistics").at("pendingRequestsCount").as_int64(),
              lauriers.at("statistics").at("pendingRequestsCount").as_int64() - 1);
    EXPECT_EQ(accepted.at("statistics").at("totalStaff").as_int64(),
              lauriers.at("statistics").at("totalStaff").as_int64() + 1);
    // A request already accepted cannot be refused afterwards: 409 rather than 200 or 404.
    EXPECT_EQ(send("POST", "/api/membership-requests/" + lauriersReq + "/refuse", director.token, "{}").status, 409);
    // The applicant (teacher at Horizon) now teaches at both schools and was told so.
    auto applicant = login("enseignant.directeur@horizon.test");
    // Exactly 2 schools now, the applicant's own school and the accepting one.
    EXPECT_EQ(get("/api/dashboard/teacher", applicant.token).json().at("availableSchools").as_array().size(), 2u);
    auto notes = get("/api/notifications", applicant.token).json();
    // Only the first notification is checked, so the list is expected newest first, with the
    // acceptance on top.
    EXPECT_EQ(notes.at("items").as_array()[0].at("type"), "role_assigned");

    // The director refuses the other school's request from the default session. The refusal is
    // accepted because the check is made against the request's own school, not the session's
    // default.
    EXPECT_EQ(send("POST", "/api/membership-requests/" + horizonReq + "/refuse", director.token, "{}").status, 200);
    // The new count is compared with the earlier list length minus one, not with the earlier count
    // field. This relies on the two having matched, as the previous test requires.
    auto after = get("/api/dashboard/director?schoolId=" + horizonId, director.token).json();
    EXPECT_EQ(after.at("statistics").at("pendingRequestsCount").as_int64(),
              (std::int64_t)horizon.at("pendingRequests").as_array().size() - 1);
}

// Exactly two years, ordered newest first. Index 0 is the year in progress, 2026-2027, and index 1
// is the finished one starting in 2025.
TEST(AcademicYears, NewestFirstWithTheYearInProgress) {
    auto s = login("comptable@lauriers.test");
    auto items = get("/api/academic-years", s.token).json().at("items").as_array();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].at("label"), "2026-2027");
    EXPECT_EQ(items[0].at("inProgress"), true);
    EXPECT_EQ(items[1].at("startYear"), 2025);
    EXPECT_EQ(items[1].at("inProgress"), false);
}
