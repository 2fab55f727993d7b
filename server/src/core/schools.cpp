// Academic years, membership requests and the school helpers.
#include "core/schools.hpp"

#include "common/errors.hpp"
#include "common/time.hpp"
#include "auth/access.hpp"
#include "core/notifications.hpp"
#include "core/routes.hpp"

namespace norbela::core {

// Column order must match schoolJson's indices 0 to 6; callers must alias the schools table as
// `s`.
const char* const kSchoolColumns = "s.id, s.name, s.email, s.phone1, s.address, s.city, s.timezone";

namespace {
constexpr const char* kYears =
    "SELECT id, label, start_year, end_year, in_progress FROM academic_years ORDER BY start_year DESC";
constexpr const char* kCurrentYear =
    "SELECT id, label, start_year, end_year, in_progress FROM academic_years "
    "ORDER BY in_progress DESC, start_year DESC LIMIT 1";
constexpr const char* kTimezone = "SELECT timezone FROM schools WHERE id = $1";
constexpr const char* kRequest =
    "SELECT id, user_id, school_id, requested_roles, status FROM membership_requests WHERE id = $1";
// The status = 'pending' guard lets only one of two concurrent decisions on a request affect a
// row; the other gets 0 and a conflict.
constexpr const char* kDecide =
    "UPDATE membership_requests SET status = $2, decided_at = $3, decided_by = $4 WHERE id = $1 AND status = 'pending'";
constexpr const char* kSchoolName = "SELECT name FROM schools WHERE id = $1";

json::object yearJson(const store::Row& r) {
    return json::object{{"id", json::id(r.integer(0))}, {"label", r.text(1)}, {"startYear", r.integer(2)},
                        {"endYear", r.integer(3)}, {"inProgress", r.boolean(4)}};
}

http::Response listYears(http::Context& ctx) {
    json::array items;
    for (const auto& r : ctx.db.query(kYears).rows) items.push_back(yearJson(r));
    return http::ok(json::object{{"items", items}});
}

// Splits on commas and drops empty pieces without trimming: "A,,B," gives {"A","B"}, "" gives
// nothing, and "A, B" keeps " B" with its space.
std::vector<std::string> splitRoles(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto j = s.find(',', i);
        if (j == std::string::npos) j = s.size();
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Used by the route access rule to find the request's school, so only that school's direction
// roles may accept or refuse.
constexpr const char* kRequestSchool = "SELECT school_id FROM membership_requests WHERE id = $1";

// Loads a pending request (its school's direction decides: see the routes' access rule).
store::Row pendingRequest(http::Context& ctx) {
    // The status check here gives an early conflict; kDecide repeats it in the UPDATE itself.
    auto req = ctx.db.one(kRequest, {ctx.idParam("id")});
    if (!req) throw notFound("Demande introuvable.");
    if (req->text(4) != "pending") throw conflict("Cette demande a déjà été traitée.");
    return *req;
}

http::Response acceptRequest(http::Context& ctx) {
    auto req = pendingRequest(ctx);
    auto userId = req.integer(1);
    auto schoolId = req.integer(2);
    // The Admin bit is cleared, so a membership request can never grant it whatever codes it
    // lists.
    auto roles = access::fromCodes(splitRoles(req.text(3))) & ~static_cast<access::RoleSet>(access::Admin);
    auto membershipId = access::grantSchoolRoles(ctx.db, userId, schoolId, roles, ctx.now);
    // The row count of the guarded update is the second check against a decision made in between.
    if (ctx.db.exec(kDecide, {req.integer(0), std::string("accepted"), ctx.now, ctx.userId()}) != 1)
        throw conflict("Cette demande a déjà été traitée.");
    // A missing school falls back to "l'école"; the message reads "Vous êtes désormais membre de X
    // (A, B)." with the role labels joined by ", ", or ends at "X." when there are none.
    auto school = ctx.db.one(kSchoolName, {schoolId});
    std::string labels;
    for (const auto& l : access::labels(roles)) labels += (labels.empty() ? "" : ", ") + l;
    notifyUser(ctx.db, userId, "role_assigned", "Demande d'adhésion acceptée",
               "Vous êtes désormais membre de " + (school ? school->text(0) : std::string("l'école")) +
                   (labels.empty() ? "." : " (" + labels + ")."),
               "/dashboard", ctx.now);
    return http::ok(json::object{{"message", "Demande acceptée."}, {"membershipId", json::id(membershipId)}});
}

http::Response refuseRequest(http::Context& ctx) {
    auto req = pendingRequest(ctx);
    if (ctx.db.exec(kDecide, {req.integer(0), std::string("refused"), ctx.now, ctx.userId()}) != 1)
        throw conflict("Cette demande a déjà été traitée.");
    return http::ok(json::object{{"message", "Demande refusée."}});
}

}  // namespace

json::object schoolJson(const store::Row& r) {
    return json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)},   {"email", r.text(2)},
                        {"phone1", r.text(3)},          {"address", r.text(4)}, {"city", r.text(5)},
                        {"timezone", r.text(6)}};
}

std::optional<json::object> currentAcademicYear(store::Connection& db) {
    auto r = db.one(kCurrentYear);
    if (!r) return std::nullopt;
    return yearJson(*r);
}

std::string schoolTimezone(store::Connection& db, std::int64_t schoolId) {
    auto r = db.one(kTimezone, {schoolId});
    // A missing school row falls back to this fixed zone instead of failing.
    return r ? r->text(0) : std::string("Africa/Porto-Novo");
}

std::string schoolToday(store::Connection& db, std::int64_t schoolId, std::int64_t now) {
    return timeutil::localDate(schoolTimezone(db, schoolId), now);
}

void registerSchoolRoutes(http::Router& r) {
    // Any signed-in user may list the years; no school role is required.
    r.get("/api/academic-years", http::signedIn(), listYears);
    const auto decider = http::recordRoles(
        "id", [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kRequestSchool, id); },
        "Demande introuvable.", access::DirectionRoles);
    r.post("/api/membership-requests/{id}/accept", decider, acceptRequest);
    r.post("/api/membership-requests/{id}/refuse", decider, refuseRequest);
}

}  // namespace norbela::core
