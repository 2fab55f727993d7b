#pragma once
// Shared between the enrolment resource files: access groups, the year of a request, route
// registration per file.
#include <cstdint>
#include <optional>

#include "auth/access.hpp"
#include "http/router.hpp"

namespace norbela::enrolment {

// Who may do what (each group also admits an administrator).
inline constexpr access::RoleSet kSettingsReadRoles = access::DirectionRoles;
inline constexpr access::RoleSet kSettingsWriteRoles = access::DirectionRoles;
inline constexpr access::RoleSet kDocumentsReadRoles = access::EnrolmentRoles;
inline constexpr access::RoleSet kFeesReadRoles = access::DirectionRoles | access::Accountant;
inline constexpr access::RoleSet kBankReadRoles = access::EnrolmentRoles | access::FeeDeskRoles;
inline constexpr access::RoleSet kRegistrationReadRoles = access::EnrolmentRoles | access::FeeDeskRoles;
inline constexpr access::RoleSet kRegistrationWriteRoles = access::EnrolmentRoles;
inline constexpr access::RoleSet kScheduleWriteRoles = access::DirectionRoles | access::Accountant;
inline constexpr access::RoleSet kPaymentRoles = access::FeeDeskRoles;
inline constexpr access::RoleSet kPaymentListRoles = access::FeeDeskRoles;

// The year named by the request, else the year in progress (422 for an unknown year).
std::int64_t yearOf(http::Context& ctx, std::optional<std::int64_t> yearId);
// Whether the school tracks fee payments for the year.
bool accountingEnabled(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);

// Settings of a school, one file each under settings/.
void registerRegistrationSettingsRoutes(http::Router& r);
void registerRequiredDocumentRoutes(http::Router& r);
void registerFeeRoutes(http::Router& r);
void registerBankAccountRoutes(http::Router& r);
void registerPaymentProviderRoutes(http::Router& r);
void registerRegistrationRoutes(http::Router& r);
void registerPaymentRoutes(http::Router& r);
void registerReminderRoutes(http::Router& r);
void registerDirectoryRoutes(http::Router& r);
void registerOnlinePaymentRoutes(http::Router& r);

}  // namespace norbela::enrolment
