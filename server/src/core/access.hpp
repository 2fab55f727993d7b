#pragma once
// Roles, role groups and the one access check every endpoint uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/context.hpp"

namespace norbela::access {

using RoleSet = std::uint32_t;

enum Role : RoleSet {
    Admin = 1u << 0,
    Founder = 1u << 1,
    Director = 1u << 2,
    Principal = 1u << 3,
    Dean = 1u << 4,
    Prefect = 1u << 5,
    Supervisor = 1u << 6,
    Secretary = 1u << 7,
    Accountant = 1u << 8,
    Cashier = 1u << 9,
    Teacher = 1u << 10,
};

inline constexpr RoleSet DirectionRoles = Director | Principal | Founder;
inline constexpr RoleSet StaffRoles = DirectionRoles | Dean | Accountant | Secretary | Supervisor | Prefect;
inline constexpr RoleSet PedagogyLeadRoles = DirectionRoles | Dean;
inline constexpr RoleSet EnrolmentRoles = DirectionRoles | Dean | Secretary;
inline constexpr RoleSet FinanceRoles = DirectionRoles | Accountant;
inline constexpr RoleSet FeeDeskRoles = DirectionRoles | Accountant | Secretary | Cashier;
inline constexpr RoleSet SessionFollowUpRoles = DirectionRoles | Dean | Supervisor | Prefect;
inline constexpr RoleSet TeacherRoles = Teacher;
inline constexpr RoleSet AnyMember = 0xffffffffu & ~static_cast<RoleSet>(Admin);

// "ROLE_DIRECTOR" <-> bit; unknown texts give 0.
RoleSet roleFromCode(std::string_view code);
std::vector<std::string> codes(RoleSet roles);        // in the fixed order of the table
std::vector<std::string> labels(RoleSet roles);       // French display texts, same order
std::string label(std::string_view code);
RoleSet fromCodes(const std::vector<std::string>& codes);

// The caller's access to one school.
struct SchoolAccess {
    std::int64_t schoolId = 0;
    std::optional<std::int64_t> membershipId;  // none for an admin without a membership
    RoleSet roles = 0;                         // roles of the membership in this school (+Admin)
    bool admin = false;
};

bool isAdmin(http::Context& ctx);
// Active membership roles of a user in a school (0 when none).
RoleSet rolesInSchool(store::Connection& db, std::int64_t userId, std::int64_t schoolId,
                      std::optional<std::int64_t>* membershipId = nullptr);
// Union over the user's active memberships, plus Admin for an administrator.
RoleSet unionRoles(store::Connection& db, std::int64_t userId);

// Makes the user an active member of the school (reactivating a former membership) holding at least
// `roles` there; answers the membership id. Administrator rights are never granted this way.
std::int64_t grantSchoolRoles(store::Connection& db, std::int64_t userId, std::int64_t schoolId, RoleSet roles,
                              std::int64_t now);

// Checks that the school exists (404) and that the caller holds a role of `group` there or is an
// administrator (403 otherwise). The school must be the one that owns the record being touched.
SchoolAccess requireSchoolRoles(http::Context& ctx, std::int64_t schoolId, RoleSet group);

}  // namespace norbela::access
