// Director and teacher dashboards: which schools the user may use, the school served, the year,
// counters and pending membership requests.
#include <algorithm>
#include <map>

#include "common/errors.hpp"
#include "auth/access.hpp"
#include "core/routes.hpp"
#include "core/schools.hpp"
#include "sessions/sessions.hpp"

namespace norbela::core {
namespace {

// A teacher membership's live slots of a year: distinct classes and courses, minutes of teaching (a
// joint course's guest slots repeat its main slot's time).
constexpr const char* kTeachingLoad =
    "SELECT COUNT(DISTINCT classroom_id), COUNT(DISTINCT course_id), "
    "COALESCE(SUM(CASE WHEN joint_main_id IS NULL THEN end_minute - start_minute ELSE 0 END), 0) "
    "FROM timetable_entries WHERE membership_id = $1 AND academic_year_id = $2 AND deleted_at IS NULL";
// The user and his active memberships with their roles (one row per role; membership columns
// are null when he has none), oldest membership first.
constexpr const char* kUserAndMemberships =
    "SELECT u.firstname, u.lastname, u.is_admin, u.email, m.id, m.school_id, s.name, r.role, m.created_at "
    "FROM users u LEFT JOIN memberships m ON m.user_id = u.id AND m.status = 'active' "
    "LEFT JOIN schools s ON s.id = m.school_id LEFT JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE u.id = $1 ORDER BY m.created_at, m.id";
constexpr const char* kAllSchools = "SELECT id, name FROM schools ORDER BY id";
// The school served with its counters and settings, in one round trip.
constexpr const char* kSchoolWithCounts =
    "SELECT s.id, s.name, s.email, s.phone1, s.address, s.city, s.timezone, s.qr_enabled, s.qr_required_at_close, "
    "s.registration_enabled, s.recruitment_enabled, "
    "(SELECT COUNT(*) FROM memberships m WHERE m.school_id = s.id AND m.status = 'active'), "
    "(SELECT COUNT(*) FROM memberships m WHERE m.school_id = s.id AND m.status = 'active' AND EXISTS "
    "(SELECT 1 FROM membership_roles r WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER')), "
    "(SELECT COUNT(*) FROM membership_requests q WHERE q.school_id = s.id AND q.status = 'pending') "
    "FROM schools s WHERE s.id = $1";
constexpr const char* kPendingRequests =
    "SELECT q.id, q.requested_roles, q.message, q.created_at, u.firstname, u.lastname, u.email "
    "FROM membership_requests q JOIN users u ON u.id = q.user_id "
    "WHERE q.school_id = $1 AND q.status = 'pending' ORDER BY q.created_at DESC, q.id DESC LIMIT 20";

struct MySchool {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::int64_t> membershipId;
    access::RoleSet roles = 0;
    std::int64_t since = 0;
};

struct Me {
    std::string firstname, lastname, email;
    bool admin = false;
    std::vector<MySchool> schools;  // oldest membership first, with the roles held in each
};

Me loadMe(store::Connection& db, std::int64_t userId) {
    auto rows = db.query(kUserAndMemberships, {userId}).rows;
    if (rows.empty()) throw unauthorized("Compte introuvable.");
    Me me{rows[0].text(0), rows[0].text(1), rows[0].text(3), rows[0].boolean(2), {}};
    for (const auto& r : rows) {
        if (r.isNull(4)) continue;
        auto it = std::find_if(me.schools.begin(), me.schools.end(), [&](auto& s) { return s.id == r.integer(5); });
        if (it == me.schools.end()) {
            me.schools.push_back({r.integer(5), r.text(6), r.integer(4), 0, r.integer(8)});
            it = me.schools.end() - 1;
        }
        if (!r.isNull(7)) it->roles |= access::roleFromCode(r.text(7));
    }
    return me;
}

json::array labelsJson(access::RoleSet roles) {
    json::array a;
    for (auto& l : access::labels(roles)) a.emplace_back(l);
    return a;
}
json::array codesJson(access::RoleSet roles) {
    json::array a;
    for (auto& c : access::codes(roles)) a.emplace_back(c);
    return a;
}

json::object membershipJson(const MySchool& s) {
    return json::object{{"id", s.membershipId ? json::id(*s.membershipId) : json::value(nullptr)},
                        {"roles", codesJson(s.roles)},
                        {"roleLabels", labelsJson(s.roles)}};
}

// Schools the user may open in a workspace whose roles are `group`, sorted by name; the first of
// `defaults` order is the school served when none (or an unavailable one) is asked for.
struct Choice {
    std::vector<MySchool> available;  // by name
    std::optional<MySchool> served;
};

Choice choose(store::Connection& db, const Me& me, bool admin, access::RoleSet group,
              std::optional<std::int64_t> asked) {
    Choice c;
    std::vector<MySchool> byAge;
    for (auto& s : me.schools)
        if (s.roles & group) byAge.push_back(s);
    if (admin) {
        // An administrator may open every school; his own memberships keep their roles.
        for (const auto& r : db.query(kAllSchools).rows) {
            auto it = std::find_if(byAge.begin(), byAge.end(), [&](auto& s) { return s.id == r.integer(0); });
            if (it == byAge.end()) byAge.push_back({r.integer(0), r.text(1), std::nullopt, 0, 0});
        }
        for (auto& s : byAge) s.roles |= access::Admin;
    }
    c.available = byAge;
    std::stable_sort(c.available.begin(), c.available.end(), [](auto& a, auto& b) { return a.name < b.name; });
    if (byAge.empty()) return c;
    c.served = byAge.front();
    if (asked)
        for (auto& s : byAge)
            if (s.id == *asked) c.served = s;
    return c;
}

json::array availableJson(const std::vector<MySchool>& list) {
    json::array a;
    for (auto& s : list) a.push_back(json::object{{"id", json::id(s.id)}, {"name", s.name}, {"roleLabels", labelsJson(s.roles)}});
    return a;
}

json::value yearOrNull(store::Connection& db) {
    auto y = currentAcademicYear(db);
    return y ? json::value(*y) : json::value(nullptr);
}

http::Response director(http::Context& ctx) {
    auto asked = ctx.queryId("schoolId");
    auto me = loadMe(ctx.db, ctx.userId());
    json::object answer{{"user", json::object{{"firstname", me.firstname}, {"lastname", me.lastname}}}};
    auto choice = choose(ctx.db, me, me.admin, access::StaffRoles, asked);
    answer["availableSchools"] = availableJson(choice.available);
    answer["academicYear"] = yearOrNull(ctx.db);
    if (!choice.served) {
        answer["hasAccess"] = false;
        answer["message"] = "Vous n'avez pas accès à l'espace de direction.";
        answer["school"] = nullptr;
        answer["membership"] = nullptr;
        return http::ok(answer);
    }
    const auto& s = *choice.served;
    auto school = ctx.db.one(kSchoolWithCounts, {s.id});
    if (!school) throw notFound("École introuvable.");
    auto pendingCount = school->integer(13);
    json::array pending;
    std::vector<store::Row> requests;
    if (pendingCount > 0) requests = ctx.db.query(kPendingRequests, {s.id}).rows;
    for (const auto& r : requests) {
        std::vector<std::string> asked;
        std::string list = r.text(1);
        for (std::size_t i = 0; i < list.size();) {
            auto j = list.find(',', i);
            if (j == std::string::npos) j = list.size();
            if (j > i) asked.push_back(list.substr(i, j - i));
            i = j + 1;
        }
        auto roles = access::fromCodes(asked);
        pending.push_back(json::object{
            {"id", json::id(r.integer(0))},
            {"user", json::object{{"firstname", r.text(4)}, {"lastname", r.text(5)}, {"email", r.text(6)}}},
            {"roles", codesJson(roles)},
            {"roleLabels", labelsJson(roles)},
            {"message", json::textOrNull(r.optText(2))},
            {"createdAt", json::isoTime(r.integer(3))}});
    }
    answer["hasAccess"] = true;
    answer["school"] = schoolJson(*school);
    answer["membership"] = membershipJson(s);
    answer["statistics"] = json::object{{"totalStaff", school->integer(11)},
                                        {"teacherCount", school->integer(12)},
                                        {"pendingRequestsCount", pendingCount}};
    answer["pendingRequests"] = pending;
    // The close needs the code only while the code is required at all (the switch keeps its position).
    answer["sessionControl"] = json::object{{"qrEnabled", school->boolean(7)},
                                            {"qrRequiredAtClose", school->boolean(7) && school->boolean(8)}};
    answer["onlineServices"] =
        json::object{{"registrationEnabled", school->boolean(9)}, {"recruitmentEnabled", school->boolean(10)}};
    return http::ok(answer);
}

// The teacher's week in the year in progress, from his live slots: the classes he teaches (those of a
// joint course included), his courses, and his weekly hours (a joint course counted once).
json::object teachingLoad(store::Connection& db, std::optional<std::int64_t> membershipId) {
    std::int64_t classes = 0, courses = 0, minutes = 0;
    auto year = currentAcademicYear(db);
    if (membershipId && year) {
        auto r = db.one(kTeachingLoad, {*membershipId, std::stoll(std::string(year->at("id").as_string()))});
        if (r) classes = r->integer(0), courses = r->integer(1), minutes = r->integer(2);
    }
    // Whole hours as integers, else hours with two decimals (1 h 30 -> 1.5).
    json::value hours = minutes % 60 == 0 ? json::value(minutes / 60)
                                          : json::value(static_cast<double>((minutes * 100 + 30) / 60) / 100.0);
    return json::object{{"classroomCount", classes}, {"courseCount", courses}, {"totalWeeklyHours", hours}};
}

http::Response teacher(http::Context& ctx) {
    auto asked = ctx.queryId("schoolId");
    auto me = loadMe(ctx.db, ctx.userId());
    json::object answer{{"user", json::object{{"firstname", me.firstname}, {"lastname", me.lastname},
                                              {"email", me.email}}}};
    auto choice = choose(ctx.db, me, false, access::TeacherRoles, asked);
    answer["availableSchools"] = availableJson(choice.available);
    answer["academicYear"] = yearOrNull(ctx.db);
    if (!choice.served) {
        answer["hasAccess"] = false;
        answer["message"] = "Vous n'avez pas accès à l'espace enseignant.";
        answer["school"] = nullptr;
        answer["membership"] = nullptr;
        return http::ok(answer);
    }
    const auto& s = *choice.served;
    auto school = ctx.db.one(kSchoolWithCounts, {s.id});
    if (!school) throw notFound("École introuvable.");
    answer["hasAccess"] = true;
    answer["school"] = schoolJson(*school);
    answer["membership"] = membershipJson(s);
    answer["statistics"] = teachingLoad(ctx.db, s.membershipId);
    answer["timetable"] = json::array{};
    answer["extraSessions"] = json::array{};
    if (s.membershipId) classsessions::fillTeacherWeek(ctx.db, answer, s.id, *s.membershipId, ctx.now);
    return http::ok(answer);
}

}  // namespace

void registerDashboardRoutes(http::Router& r) {
    const auto own = http::signedIn("the caller's own schools and roles");
    r.get("/api/dashboard/director", own, director, http::kKeptAnswer);
    // The teacher's week follows the school's today: kept 10 s at most, so that it turns with midnight.
    r.get("/api/dashboard/teacher", own, teacher, http::RouteOptions{.cacheSeconds = 10});
}

}  // namespace norbela::core
