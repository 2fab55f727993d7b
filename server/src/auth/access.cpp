/*
 * Maps role codes to bits and French labels through one fixed table, reads a user's roles from
 * active memberships, grants roles, and gates school routes. requireSchoolRoles reads the
 * membership roles through rolesInSchool, adds Admin when isAdmin holds, and passes the result to
 * requireHeld. Only after that check does it test whether the school exists, so callers without
 * access get 403 whether or not the school exists. isAdmin keeps its answer in the context's
 * adminMemo, so the users table is read at most once per context. grantSchoolRoles reuses a
 * membership of any status before creating one.
 */
#include "auth/access.hpp"

#include <array>

#include "common/errors.hpp"

namespace norbela::access {
namespace {

struct RoleInfo {
    RoleSet bit;
    const char* code;
    const char* label;
};

// The table order fixes the order of codes() and labels().
constexpr std::array<RoleInfo, 11> kRoles{{
    {Admin, "ROLE_ADMIN", "Administrateur"},
    {Founder, "ROLE_FOUNDER", "Fondateur"},
    {Director, "ROLE_DIRECTOR", "Directeur"},
    {Principal, "ROLE_PRINCIPAL", "Principal"},
    {Dean, "ROLE_DEAN", "Censeur"},
    {Prefect, "ROLE_PREFECT", "Surveillant général"},
    {Supervisor, "ROLE_SUPERVISOR", "Surveillant"},
    {Secretary, "ROLE_SECRETARY", "Secrétaire"},
    {Accountant, "ROLE_ACCOUNTANT", "Comptable"},
    {Cashier, "ROLE_CASHIER", "Caissier"},
    {Teacher, "ROLE_TEACHER", "Enseignant"},
}};

constexpr const char* kIsAdmin = "SELECT is_admin FROM users WHERE id = $1";
// The LEFT JOIN yields a row for a membership with no roles, with a NULL role, so its id is still
// returned.
constexpr const char* kMembershipRoles =
    "SELECT m.id, r.role FROM memberships m LEFT JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.user_id = $1 AND m.school_id = $2 AND m.status = 'active'";
// UNION removes duplicate roles across schools. An administrator also gets ROLE_ADMIN.
constexpr const char* kUnionRoles =
    "SELECT r.role FROM memberships m JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.user_id = $1 AND m.status = 'active' "
    "UNION SELECT 'ROLE_ADMIN' FROM users WHERE id = $1 AND is_admin = 1";
constexpr const char* kSchoolExists = "SELECT 1 FROM schools WHERE id = $1";
constexpr const char* kMembership = "SELECT id, status FROM memberships WHERE user_id = $1 AND school_id = $2";
constexpr const char* kInsertMembership =
    "INSERT INTO memberships (user_id, school_id, status, created_at) VALUES ($1, $2, 'active', $3) RETURNING id";
constexpr const char* kActivateMembership = "UPDATE memberships SET status = 'active' WHERE id = $1";
// Granting a role already held adds nothing.
constexpr const char* kAddRole =
    "INSERT INTO membership_roles (membership_id, role) VALUES ($1, $2) ON CONFLICT DO NOTHING";

}  // namespace

// Unknown codes give 0, so fromCodes and the role unions skip them silently.
RoleSet roleFromCode(std::string_view code) {
    for (const auto& r : kRoles)
        if (code == r.code) return r.bit;
    return 0;
}

std::vector<std::string> codes(RoleSet roles) {
    std::vector<std::string> out;
    for (const auto& r : kRoles)
        if (roles & r.bit) out.emplace_back(r.code);
    return out;
}

std::vector<std::string> labels(RoleSet roles) {
    std::vector<std::string> out;
    for (const auto& r : kRoles)
        if (roles & r.bit) out.emplace_back(r.label);
    return out;
}

// An unknown code is returned as its own label.
std::string label(std::string_view code) {
    for (const auto& r : kRoles)
        if (code == r.code) return r.label;
    return std::string(code);
}

RoleSet fromCodes(const std::vector<std::string>& list) {
    RoleSet out = 0;
    for (const auto& c : list) out |= roleFromCode(c);
    return out;
}

// A missing user row counts as not an administrator.
bool isAdmin(http::Context& ctx) {
    if (!ctx.adminMemo) {
        auto row = ctx.db.one(kIsAdmin, {ctx.userId()});
        ctx.adminMemo = row && row->boolean(0);
    }
    return *ctx.adminMemo;
}

// membershipId receives the id of the last row read and is left untouched when there is no active
// membership.
RoleSet rolesInSchool(store::Connection& db, std::int64_t userId, std::int64_t schoolId,
                      std::optional<std::int64_t>* membershipId) {
    RoleSet out = 0;
    for (const auto& r : db.query(kMembershipRoles, {userId, schoolId}).rows) {
        if (membershipId) *membershipId = r.integer(0);
        if (!r.isNull(1)) out |= roleFromCode(r.text(1));
    }
    return out;
}

RoleSet unionRoles(store::Connection& db, std::int64_t userId) {
    RoleSet out = 0;
    for (const auto& r : db.query(kUnionRoles, {userId}).rows) out |= roleFromCode(r.text(0));
    return out;
}

// Roles are only added, never removed. An inactive membership is set back to 'active' rather than
// duplicated.
std::int64_t grantSchoolRoles(store::Connection& db, std::int64_t userId, std::int64_t schoolId, RoleSet roles,
                              std::int64_t now) {
    std::int64_t membershipId;
    if (auto m = db.one(kMembership, {userId, schoolId})) {
        membershipId = m->integer(0);
        if (m->text(1) != "active") db.exec(kActivateMembership, {membershipId});
    } else {
        membershipId = db.query(kInsertMembership, {userId, schoolId, now}).first().integer(0);
    }
    // The Admin bit is cleared before the codes are listed.
    for (const auto& code : codes(roles & ~static_cast<RoleSet>(Admin))) db.exec(kAddRole, {membershipId, code});
    return membershipId;
}

SchoolAccess requireSchoolRoles(http::Context& ctx, std::int64_t schoolId, RoleSet group) {
    SchoolAccess a;
    a.schoolId = schoolId;
    a.roles = rolesInSchool(ctx.db, ctx.userId(), schoolId, &a.membershipId);
    a.admin = isAdmin(ctx);
    if (a.admin) a.roles |= Admin;
    // Unknown school and foreign school answer alike, so that ids cannot be probed.
    requireHeld(a.admin, a.roles, group);
    // The existence check runs only after access is granted, which keeps the 403-before-404 order.
    if (!ctx.db.one(kSchoolExists, {schoolId})) throw notFound("École introuvable.");
    return a;
}

void requireHeld(bool admin, RoleSet held, RoleSet group) {
    if (!admin && !(held & group)) throw forbidden("Vous n'avez pas accès à cette école.");
}

// Returns the first column of the record's row, or nothing when `sql` finds no row.
std::optional<std::int64_t> schoolOfRecord(store::Connection& db, const char* sql, std::int64_t recordId) {
    if (auto r = db.one(sql, {recordId})) return r->integer(0);
    return std::nullopt;
}

}  // namespace norbela::access
