// The access matrix, generated from the route table: every route is called as every demo role of the
// first demo school and as a member of the other school only, and the answer must follow the route's
// declared rule: refused (403) unless the caller holds one of its roles in the school the path names
// (an administrator always passes); a read by an allowed caller is answered (neither 401, 403 nor 5xx). A record route is called on a record of the first school, found
// through the rule's own lookup; public routes are listed, signed-in routes must refuse a missing
// token. The routes whose handler decides (fused rules) are classified below, one line each: the roles
// they carry, how a teacher passes (his own record only, or even without a role of the group) and a
// record of the first school to call them on; a fused route without its line fails the test. A new
// school or record route is covered without touching this file; a route without a rule fails the route
// table's test.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "auth/access.hpp"
#include "common/settings.hpp"
#include "harness.hpp"
#include "http/router.hpp"
#include "modules.hpp"
#include "store/store.hpp"

using namespace test;
using Kind = norbela::http::AccessRule::Kind;
namespace nacc = norbela::access;

namespace {

struct Account {
    std::string email;
    std::string token;
    nacc::RoleSet roles = 0;  // in the first demo school
    bool admin = false;
    nacc::RoleSet anywhere = 0;  // in any of his schools
    bool owner = false;          // the demo teacher, whose records the fused lines call on
    // Called on the fused lines only: the school and record rules admit every teacher of the school and
    // leave the narrowing to the teacher's own records to their handlers, which this matrix does not model.
    bool fusedOnly = false;
};

// How a teacher passes a fused rule. The group's other roles pass anywhere in the record's school.
enum class Teacher {
    Group,   // as the group says: a teacher passes when the group holds the teacher role
    Own,     // only on his own record (his slot, session, request, line, a class and course he teaches)
    Beyond,  // the record's own teacher passes even without a role of the group (his own history)
};

// One fused route: the roles it declares, how a teacher passes, and a call on a record of the first
// school. `lookup` runs with $1 = the first school and $2 = the demo teacher's membership there; its
// columns fill {0}, {1}… of `target` and `body`. Records are the demo teacher's, so he is their owner
// and the other teacher of the school is not. A caller-scoped route reads no record: it answers on the
// caller's own schools (his roles in any of them decide).
struct FusedCase {
    const char* route;
    nacc::RoleSet group;
    Teacher teacher;
    const char* lookup;
    const char* target;
    const char* body = "{}";
    bool callerScoped = false;
    bool answersNoAccess = false;  // a refused caller is answered 200 with `hasAccess` false
};

// Lookups shared by several lines.
#define SLOT "SELECT id FROM timetable_entries WHERE school_id = $1 AND membership_id = $2 AND deleted_at IS NULL ORDER BY id LIMIT 1"
#define SESSION "SELECT id FROM class_sessions WHERE school_id = $1 AND membership_id = $2 ORDER BY id LIMIT 1"
#define TEACHING                                                                                             \
    "SELECT e.classroom_id, e.course_id, p.id FROM timetable_entries e JOIN grading_periods p ON "           \
    "p.academic_year_id = e.academic_year_id AND COALESCE(p.school_id, e.school_id) = e.school_id WHERE "    \
    "e.school_id = $1 AND e.membership_id = $2 AND e.deleted_at IS NULL ORDER BY e.id, p.position LIMIT 1"
#define ASSESSMENT "SELECT id FROM assessments WHERE school_id = $1 AND membership_id = $2 ORDER BY id LIMIT 1"
#define EXTRA "SELECT id FROM extra_session_requests WHERE school_id = $1 AND membership_id = $2 ORDER BY id LIMIT 1"
#define CANCELLATION \
    "SELECT id FROM session_cancellation_requests WHERE school_id = $1 AND membership_id = $2 ORDER BY id LIMIT 1"
#define LINE                                                                                                       \
    "SELECT l.id FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id WHERE s.school_id = $1 " \
    "AND l.membership_id = $2 AND s.summer_period_id IS NULL ORDER BY l.id LIMIT 1"
#define SUMMER_LINE                                                                                                \
    "SELECT l.id FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id WHERE s.school_id = $1 " \
    "AND l.membership_id = $2 AND s.summer_period_id IS NOT NULL ORDER BY l.id LIMIT 1"
#define OWN_MEMBERSHIP "SELECT id FROM memberships WHERE school_id = $1 AND id = $2"

const FusedCase kFused[] = {
    // The teacher's class sessions.
    {"POST /api/sessions/start", nacc::TeacherRoles, Teacher::Own, SLOT, "/api/sessions/start",
     R"({"timetableId": {0}, "sessionDate": "2026-12-14"})"},
    {"POST /api/sessions/scan", nacc::TeacherRoles, Teacher::Own, SLOT, "/api/sessions/scan",
     R"({"action": "start", "timetableId": {0}, "sessionDate": "2026-12-14", "payload": "x"})"},
    {"POST /api/sessions/sync", nacc::TeacherRoles, Teacher::Own, SLOT, "/api/sessions/sync",
     R"({"sessions": [{"clientId": "matrice-1", "timetableId": {0}, "sessionDate": "2026-12-14"}]})"},
    {"GET /api/sessions/{id}", nacc::TeacherRoles | nacc::SessionFollowUpRoles, Teacher::Own, SESSION,
     "/api/sessions/{0}"},
    {"PATCH /api/sessions/{id}", nacc::TeacherRoles, Teacher::Own, SESSION, "/api/sessions/{0}",
     R"({"lessonContent": "Leçon"})"},
    {"PATCH /api/sessions/{id}/attendances", nacc::TeacherRoles, Teacher::Own, SESSION, "/api/sessions/{0}/attendances",
     R"({"attendances": []})"},
    {"PUT /api/sessions/{id}/program-items", nacc::TeacherRoles, Teacher::Own, SESSION,
     "/api/sessions/{0}/program-items", R"({"itemIds": []})"},
    {"GET /api/sessions/completed", nacc::SessionFollowUpRoles, Teacher::Beyond, OWN_MEMBERSHIP,
     "/api/sessions/completed?membershipId={0}"},
    {"POST /api/sessions/start-on-behalf", nacc::SessionFollowUpRoles, Teacher::Group, SLOT,
     "/api/sessions/start-on-behalf",
     R"({"timetableId": {0}, "sessionDate": "2026-12-14", "teacherArrivalTime": "08:05"})"},
    {"GET /api/classrooms/{id}/students", nacc::StaffRoles | nacc::Teacher, Teacher::Own, TEACHING,
     "/api/classrooms/{0}/students"},
    // Extra sessions and session cancellations: the teacher asks, the follow-up staff decide.
    {"GET /api/extra-sessions", nacc::TeacherRoles | nacc::SessionFollowUpRoles, Teacher::Own, OWN_MEMBERSHIP,
     "/api/extra-sessions?membershipId={0}"},
    {"POST /api/extra-sessions", nacc::TeacherRoles, Teacher::Own, TEACHING, "/api/extra-sessions",
     R"({"membershipId": MEMBERSHIP, "classroomId": {0}, "courseId": {1}, "type": "rattrapage",
         "proposedDate": "2027-01-20", "startTime": "15:00", "endTime": "16:00", "reason": "Retard"})"},
    {"PATCH /api/extra-sessions/{id}", nacc::TeacherRoles, Teacher::Own, EXTRA, "/api/extra-sessions/{0}",
     R"({"reason": "Autre motif"})"},
    {"POST /api/extra-sessions/{id}/cancel", nacc::TeacherRoles, Teacher::Own, EXTRA, "/api/extra-sessions/{0}/cancel"},
    {"POST /api/extra-sessions/{id}/approve", nacc::SessionFollowUpRoles, Teacher::Group, EXTRA,
     "/api/extra-sessions/{0}/approve"},
    {"POST /api/extra-sessions/{id}/reject", nacc::SessionFollowUpRoles, Teacher::Group, EXTRA,
     "/api/extra-sessions/{0}/reject", R"({"adminComment": "Non"})"},
    {"GET /api/session-cancellations", nacc::TeacherRoles | nacc::SessionFollowUpRoles, Teacher::Own, OWN_MEMBERSHIP,
     "/api/session-cancellations?membershipId={0}"},
    {"POST /api/session-cancellations", nacc::TeacherRoles, Teacher::Own, SLOT, "/api/session-cancellations",
     R"({"membershipId": MEMBERSHIP, "timetableId": {0}, "sessionDate": "2027-01-18", "reason": "Malade"})"},
    {"PUT /api/session-cancellations/{id}", nacc::TeacherRoles, Teacher::Own, CANCELLATION,
     "/api/session-cancellations/{0}", R"({"reason": "Autre motif"})"},
    {"POST /api/session-cancellations/{id}/cancel", nacc::TeacherRoles, Teacher::Own, CANCELLATION,
     "/api/session-cancellations/{0}/cancel"},
    {"POST /api/session-cancellations/{id}/approve", nacc::SessionFollowUpRoles, Teacher::Group, CANCELLATION,
     "/api/session-cancellations/{0}/approve"},
    {"POST /api/session-cancellations/{id}/reject", nacc::SessionFollowUpRoles, Teacher::Group, CANCELLATION,
     "/api/session-cancellations/{0}/reject", R"({"adminComment": "Non"})"},
    // Grades: the teacher of the class (and course), or the school's pedagogy leads.
    {"GET /api/classrooms/{id}/grading-policy", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own, TEACHING,
     "/api/classrooms/{0}/grading-policy"},
    {"GET /api/courses/{courseId}/classrooms/{id}/assessments", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own,
     TEACHING, "/api/courses/{1}/classrooms/{0}/assessments?periodId={2}"},
    {"GET /api/courses/{courseId}/classrooms/{id}/averages", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own,
     TEACHING, "/api/courses/{1}/classrooms/{0}/averages?periodId={2}"},
    {"POST /api/assessments", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own, TEACHING, "/api/assessments",
     R"({"classroomId": {0}, "courseId": {1}, "periodId": {2}, "categoryId": 1, "title": "Devoir",
         "date": "2027-01-20", "maxGrade": 20, "coefficient": 1})"},
    {"PATCH /api/assessments/{id}", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own, ASSESSMENT,
     "/api/assessments/{0}", R"({"title": "Devoir"})"},
    {"DELETE /api/assessments/{id}", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own, ASSESSMENT,
     "/api/assessments/{0}"},
    {"GET /api/assessments/{id}/grades", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own, ASSESSMENT,
     "/api/assessments/{0}/grades"},
    {"POST /api/assessments/{id}/grades", nacc::PedagogyLeadRoles | nacc::Teacher, Teacher::Own, ASSESSMENT,
     "/api/assessments/{0}/grades", R"({"grades": []})"},
    // Teaching records of a class.
    {"GET /api/courses/{courseId}/classrooms/{id}/exercises", nacc::StaffRoles | nacc::Teacher, Teacher::Own, TEACHING,
     "/api/courses/{1}/classrooms/{0}/exercises?periodId={2}"},
    {"POST /api/exercises", nacc::TeacherRoles, Teacher::Own, TEACHING, "/api/exercises",
     R"({"membershipId": MEMBERSHIP, "classroomId": {0}, "courseId": {1}, "periodId": {2}, "title": "Exercice",
         "exerciseDate": "2027-01-20"})"},
    {"GET /api/classrooms/{id}/punishments", nacc::StaffRoles | nacc::Teacher, Teacher::Own, TEACHING,
     "/api/classrooms/{0}/punishments?membershipId=MEMBERSHIP"},
    {"POST /api/punishments", nacc::TeacherRoles, Teacher::Own, TEACHING, "/api/punishments",
     R"({"membershipId": MEMBERSHIP, "classroomId": {0}, "studentId": 1, "type": "retenue", "reason": "Retard",
         "punishmentDate": "2027-01-20"})"},
    {"GET /api/classrooms/{id}/courses/{courseId}/program", nacc::StaffRoles | nacc::Teacher, Teacher::Own, TEACHING,
     "/api/classrooms/{0}/courses/{1}/program"},
    {"GET /api/memberships/{id}/timetables", nacc::StaffRoles, Teacher::Beyond, OWN_MEMBERSHIP,
     "/api/memberships/{0}/timetables"},
    // The teacher's own payroll line.
    {"POST /api/payroll-statement-lines/{id}/invoice", nacc::TeacherRoles, Teacher::Own, LINE,
     "/api/payroll-statement-lines/{0}/invoice"},
    {"POST /api/payroll-statement-lines/{id}/invoice/generate", nacc::TeacherRoles, Teacher::Own, LINE,
     "/api/payroll-statement-lines/{0}/invoice/generate"},
    {"POST /api/summer-course-payroll-lines/{id}/invoice", nacc::TeacherRoles, Teacher::Own, SUMMER_LINE,
     "/api/summer-course-payroll-lines/{0}/invoice"},
    {"POST /api/summer-course-payroll-lines/{id}/invoice/generate", nacc::TeacherRoles, Teacher::Own, SUMMER_LINE,
     "/api/summer-course-payroll-lines/{0}/invoice/generate"},
    // Enrolment and fee desk.
    {"PATCH /api/parents/{id}", nacc::EnrolmentRoles, Teacher::Group,
     "SELECT sp.user_id FROM student_parents sp JOIN registrations r ON r.student_id = sp.student_id "
     "WHERE r.school_id = $1 ORDER BY sp.id LIMIT 1",
     "/api/parents/{0}", R"({"hasSmartphone": true})"},
    {"POST /api/registrations/{id}/payments", nacc::FeeDeskRoles, Teacher::Group,
     "SELECT r.id FROM registrations r JOIN academic_years y ON y.id = r.year_id WHERE r.school_id = $1 "
     "AND y.in_progress = 1 AND r.status = 'active' ORDER BY r.id LIMIT 1",
     "/api/registrations/{0}/payments", R"({"amount": 1000, "method": "cash", "payer": "Matrice"})"},
    {"GET /api/schools/{schoolId}/payments", nacc::FeeDeskRoles, Teacher::Group, "SELECT CAST($1 AS BIGINT)",
     "/api/schools/{0}/payments"},
    {"GET /api/cashier/payments", nacc::FeeDeskRoles, Teacher::Group, "", "/api/cashier/payments", "{}", true, true},
    {"GET /api/users/search", nacc::DirectionRoles | nacc::Dean | nacc::Secretary, Teacher::Group, "",
     "/api/users/search?identifier=1000000011", "{}", true},
};
#undef SLOT
#undef SESSION
#undef TEACHING
#undef ASSESSMENT
#undef EXTRA
#undef CANCELLATION
#undef LINE
#undef OWN_MEMBERSHIP

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class AccessMatrix : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        matrixServer = &server();
        db = norbela::store::open(matrixServer->database(), 1).release();
        auto lease = db->acquire();
        lauriers = lease->one("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'")->integer(0);
        horizon = lease->one("SELECT id FROM schools WHERE name = 'Collège Horizon'")->integer(0);
        for (const char* email : {"admin@norbela.test", "fondateur@lauriers.test", "directeur@lauriers.test",
                                  "principal@lauriers.test", "etudes@lauriers.test", "prefet@lauriers.test",
                                  "surveillant@lauriers.test", "secretaire@lauriers.test", "comptable@lauriers.test",
                                  "caissier@lauriers.test", "enseignant@lauriers.test",
                                  "enseignant.directeur@horizon.test"}) {
            auto user = lease->one("SELECT id, is_admin FROM users WHERE email = $1", {std::string(email)});
            Account a{email, login(email, kPassword, *matrixServer).token,
                      nacc::rolesInSchool(*lease, user->integer(0), lauriers), user->boolean(1),
                      nacc::unionRoles(*lease, user->integer(0)), std::string(email) == "enseignant@lauriers.test"};
            accounts.push_back(a);
        }
        std::optional<std::int64_t> membership;
        auto teacherId = lease->one("SELECT id FROM users WHERE email = 'enseignant@lauriers.test'")->integer(0);
        nacc::rolesInSchool(*lease, teacherId, lauriers, &membership);
        teacherMembership = *membership;
        // Another teacher of the first school, who teaches in none of the demo teacher's classes: none of
        // the records the fused lines call on is his. The demo data gives him no password; he gets the
        // demo teacher's.
        auto other = lease->one(
            "SELECT u.email FROM users u JOIN memberships m ON m.user_id = u.id AND m.school_id = $1 AND "
            "m.status = 'active' JOIN membership_roles r ON r.membership_id = m.id AND r.role = 'ROLE_TEACHER' "
            "WHERE m.id <> $2 AND NOT EXISTS (SELECT 1 FROM timetable_entries e JOIN timetable_entries o ON "
            "o.classroom_id = e.classroom_id AND o.membership_id = $2 WHERE e.membership_id = m.id) ORDER BY u.id LIMIT 1",
            {lauriers, teacherMembership});
        if (!other) ADD_FAILURE() << "no other teacher of the first school outside the demo teacher's classes";
        if (other) {
            lease->exec("UPDATE users SET password_hash = (SELECT password_hash FROM users WHERE id = $1) WHERE email = $2",
                        {teacherId, other->text(0)});
            auto user = lease->one("SELECT id FROM users WHERE email = $1", {other->text(0)});
            accounts.push_back({other->text(0), login(other->text(0), kPassword, *matrixServer).token,
                                nacc::rolesInSchool(*lease, user->integer(0), lauriers), false,
                                nacc::unionRoles(*lease, user->integer(0)), false, true});
        }
    }
    static void TearDownTestSuite() {
        accounts.clear();
        delete db;
        db = nullptr;
        matrixServer = nullptr;
    }

    static norbela::http::Router table() {
        norbela::Settings settings;
        norbela::http::Router r;
        norbela::modules::registerRoutes(r, settings);
        return r;
    }

    // The path with `param` set to `value` and every other parameter to 1.
    static std::string fill(const norbela::http::Route& route, const std::string& param, const std::string& value) {
        std::string out;
        for (const auto& s : route.segments) {
            out += "/";
            if (s.size() > 2 && s.front() == '{') out += s == "{" + param + "}" ? value : "1";
            else out += s;
        }
        return out;
    }

    // A record of the first school for a record rule, found with the rule's own lookup.
    static std::optional<std::int64_t> recordOfLauriers(const norbela::http::AccessRule& rule) {
        auto lease = db->acquire();
        for (std::int64_t id = 1; id <= 600; ++id)
            if (auto school = rule.schoolOf(*lease, id); school && *school == lauriers) return id;
        return std::nullopt;
    }

    static Reply call(const norbela::http::Route& route, const std::string& target, const std::string& token,
                      const std::string& body = "{}") {
        std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
        if (!token.empty()) headers["Authorization"] = "Bearer " + token;
        return matrixServer->call(route.method, target, route.method == "GET" ? "" : body, headers);
    }

    // Whether a fused line admits the caller (on its record of the first school, or on his own
    // schools for a caller-scoped route).
    static bool admits(const FusedCase& c, const Account& a) {
        if (a.admin) return true;
        const auto roles = c.callerScoped ? a.anywhere : a.roles;
        if (roles & c.group & ~nacc::RoleSet{nacc::Teacher}) return true;
        const bool teaches = (roles & nacc::Teacher) != 0;
        switch (c.teacher) {
        case Teacher::Group: return teaches && (c.group & nacc::Teacher);
        case Teacher::Own: return teaches && (c.group & nacc::Teacher) && a.owner;
        case Teacher::Beyond: return a.owner;
        }
        return false;
    }

    static Server* matrixServer;
    static norbela::store::Database* db;
    static std::int64_t lauriers, horizon, teacherMembership;
    static std::vector<Account> accounts;
};
Server* AccessMatrix::matrixServer = nullptr;
norbela::store::Database* AccessMatrix::db = nullptr;
std::int64_t AccessMatrix::lauriers = 0, AccessMatrix::horizon = 0, AccessMatrix::teacherMembership = 0;
std::vector<Account> AccessMatrix::accounts;

TEST_F(AccessMatrix, EveryRouteAnswersEachRoleAsItsRuleSays) {
    auto routes = table();
    std::map<Kind, int> counted;
    int calls = 0;
    std::vector<std::string> withoutRecord;
    std::set<std::string> classified;
    for (const auto& route : routes.routes()) {
        const auto& rule = route->access;
        const auto name = route->method + " " + route->pattern;
        SCOPED_TRACE(name);
        ++counted[rule.kind];
        if (rule.kind == Kind::Public) continue;
        if (rule.kind == Kind::Fused) {
            auto c = std::find_if(std::begin(kFused), std::end(kFused), [&](const FusedCase& f) { return name == f.route; });
            if (c == std::end(kFused)) {
                ADD_FAILURE() << "a fused route without its line in the classification (" << rule.note << ")";
                continue;
            }
            classified.insert(c->route);
            EXPECT_EQ(rule.roles, c->group) << "the roles the route declares differ from its classification";
            std::string target = c->target, body = c->body;
            if (*c->lookup) {
                auto lease = db->acquire();
                // PostgreSQL types every parameter from the statement: pass only those it names.
                auto row = std::string_view(c->lookup).find("$2") == std::string_view::npos
                               ? lease->one(c->lookup, {lauriers})
                               : lease->one(c->lookup, {lauriers, teacherMembership});
                if (!row) {
                    withoutRecord.push_back(name);
                    continue;
                }
                for (std::size_t i = 0; i < row->size(); ++i) {
                    target = replaceAll(target, "{" + std::to_string(i) + "}", row->text(i));
                    body = replaceAll(body, "{" + std::to_string(i) + "}", row->text(i));
                }
            }
            target = replaceAll(target, "MEMBERSHIP", std::to_string(teacherMembership));
            body = replaceAll(body, "MEMBERSHIP", std::to_string(teacherMembership));
            auto match = routes.find(route->method, target.substr(0, target.find('?')));
            EXPECT_EQ(match.route, route.get()) << "the classified call " << target << " reaches another route";
            EXPECT_EQ(call(*route, target, "", body).status, 401) << "without a token";
            ++calls;
            for (const auto& a : accounts) {
                bool allowed = admits(*c, a);
                if (allowed && route->method != "GET") continue;
                auto r = call(*route, target, a.token, body);
                ++calls;
                if (allowed) {
                    EXPECT_NE(r.status, 403) << a.email << " is admitted by the classification: " << r.body;
                    EXPECT_NE(r.status, 401) << a.email;
                    EXPECT_LT(r.status, 500) << a.email << ": " << r.body;
                } else if (c->answersNoAccess) {
                    EXPECT_EQ(r.status, 200) << a.email << ": " << r.body;
                    if (r.status == 200) {
                        EXPECT_FALSE(r.json().at("hasAccess").as_bool()) << a.email;
                    }
                } else {
                    EXPECT_EQ(r.status, 403) << a.email << " is refused by the classification: " << r.body;
                }
            }
            continue;
        }
        if (rule.kind == Kind::SignedIn) {
            EXPECT_EQ(call(*route, fill(*route, "", ""), "").status, 401);
            ++calls;
            continue;
        }
        ASSERT_TRUE(rule.kind == Kind::School || rule.kind == Kind::Record) << "unclassified rule";
        std::string target;
        if (rule.kind == Kind::School) {
            target = fill(*route, rule.param, std::to_string(lauriers));
        } else {
            auto record = recordOfLauriers(rule);
            if (!record) {
                withoutRecord.push_back(name);
                continue;
            }
            target = fill(*route, rule.param, std::to_string(*record));
        }
        // Every caller without a role of the rule is refused before the handler runs, writes included.
        // An allowed write is not sent: it would change the roles and records the next routes rely on.
        for (const auto& a : accounts) {
            if (a.fusedOnly) continue;
            bool allowed = a.admin || (a.roles & rule.roles) != 0;
            if (allowed && route->method != "GET") continue;
            auto r = call(*route, target, a.token);
            ++calls;
            if (allowed) {
                EXPECT_NE(r.status, 403) << a.email << " holds a role of the rule: " << r.body;
                EXPECT_NE(r.status, 401) << a.email;
                EXPECT_LT(r.status, 500) << a.email << ": " << r.body;
            } else {
                EXPECT_EQ(r.status, 403) << a.email << " holds none of the rule's roles: " << r.body;
            }
        }
    }
    // Routes whose records the demo data lacks in the first school are named, not silently passed.
    for (const auto& n : withoutRecord) std::cout << "sans enregistrement de démonstration : " << n << "\n";
    std::cout << "routes : " << routes.routes().size() << " (publiques " << counted[Kind::Public] << ", connectées "
              << counted[Kind::SignedIn] << ", par école " << counted[Kind::School] << ", par enregistrement "
              << counted[Kind::Record] << ", décidées par le traitement " << counted[Kind::Fused] << "), appels "
              << calls << "\n";
    EXPECT_EQ(counted[Kind::Undeclared], 0);
    // A classification left behind by a route that is gone or no longer fused fails too.
    for (const auto& c : kFused) EXPECT_TRUE(classified.count(c.route)) << c.route << ": classified, but no such fused route";
}

}  // namespace
