#pragma once
// Roles, role groups and what the caller may do in one school (plain data, no store access).
#include <cstdint>
#include <optional>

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

// The caller's access to one school.
struct SchoolAccess {
    std::int64_t schoolId = 0;
    std::optional<std::int64_t> membershipId;  // none for an admin without a membership
    RoleSet roles = 0;                         // roles of the membership in this school (+Admin)
    bool admin = false;
};

}  // namespace norbela::access
