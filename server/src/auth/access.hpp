#pragma once
// Roles, role groups and the one access check every endpoint uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/roles.hpp"
#include "http/context.hpp"

namespace norbela::access {

// "ROLE_DIRECTOR" <-> bit; unknown texts give 0.
RoleSet roleFromCode(std::string_view code);
std::vector<std::string> codes(RoleSet roles);        // in the fixed order of the table
std::vector<std::string> labels(RoleSet roles);       // French display texts, same order
std::string label(std::string_view code);
RoleSet fromCodes(const std::vector<std::string>& codes);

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
// The same decision on roles already read with the route's data (fused access rules): 403 unless
// the caller is an administrator or holds a role of `group`.
void requireHeld(bool admin, RoleSet held, RoleSet group);

// The school that owns a record: the first column of `sql`'s row for the record id ($1), nothing
// when there is no such record. For the record access rules (http::recordRoles).
std::optional<std::int64_t> schoolOfRecord(store::Connection& db, const char* sql, std::int64_t recordId);

}  // namespace norbela::access
