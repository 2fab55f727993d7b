#pragma once
// Shared by the summer-course resource files: access groups, the period and registration records,
// balances and payment answers.
#include <cstdint>
#include <optional>
#include <string>

#include "auth/access.hpp"
#include "common/json.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace norbela::summer {

// Who may do what (each group also admits an administrator).
inline constexpr access::RoleSet kSetupRoles = access::DirectionRoles;  // period, classes, slots
// The period and its classes are read by those who register and those who take payments.
inline constexpr access::RoleSet kPeriodReadRoles = access::DirectionRoles | access::EnrolmentRoles | access::FeeDeskRoles;
inline constexpr access::RoleSet kRegistrationReadRoles = access::EnrolmentRoles | access::FeeDeskRoles;
inline constexpr access::RoleSet kRegistrationWriteRoles = access::EnrolmentRoles | access::FeeDeskRoles;
inline constexpr access::RoleSet kPaymentRoles = access::FeeDeskRoles;

struct Period {
    std::int64_t id = 0, schoolId = 0, yearId = 0;
    std::string startDate, endDate;
    std::optional<std::int64_t> defaultRegistrationFee;
};
std::optional<Period> findPeriod(store::Connection& db, std::int64_t id);
std::optional<Period> periodOfYear(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);
json::object periodJson(const Period& p);

// What a registration owes (course fee + the class's registration fee, else the period's default) and has
// paid (completed payments), read live.
struct Balance {
    std::int64_t fees = 0, totalPaid = 0, remaining = 0;
    std::optional<double> progress;
};
struct Registration {
    std::int64_t id = 0, schoolId = 0, periodId = 0, summerClassroomId = 0;
    std::string reference, lastname, firstname, status, classroomName;
};
// `forUpdate`: the row stays locked until the transaction ends (concurrent payments of one registration).
std::optional<Registration> findRegistration(store::Connection& db, std::int64_t id, bool forUpdate = false);
std::optional<Registration> registrationByToken(store::Connection& db, std::int64_t schoolId, const std::string& token,
                                                bool forUpdate = false);
Balance balanceOf(store::Connection& db, const Registration& r);

// A new registration (identity already checked); answers its id.
struct NewRegistration {
    std::int64_t schoolId = 0, periodId = 0, summerClassroomId = 0;
    std::string lastname, firstname, source;
    std::optional<std::string> birthDate, parentLastname, parentFirstname, parentPhone, parentEmail;
    std::optional<std::int64_t> createdBy;
};
struct Created {
    std::int64_t id = 0;
    std::string reference, payToken;
};
Created insertRegistration(store::Connection& db, const NewRegistration& r, std::int64_t now);

// Records a payment of a registration locked by the caller, with the next receipt number "VAC-2627-000012".
struct Recorded {
    std::int64_t id = 0;
    std::string reference;
};
Recorded recordPayment(store::Connection& db, const Registration& r, std::int64_t amount, const std::string& method,
                       const std::string& status, const std::optional<std::string>& payer,
                       const std::optional<std::string>& external, std::optional<std::int64_t> cashierId,
                       const std::optional<std::string>& checkout, std::int64_t now);
// The school-local day ("2026-07-14") of a payment made at `at`: its `local_day`, under which the accounting
// books file it (written at creation, and again when it completes).
std::string paymentDay(store::Connection& db, std::int64_t schoolId, std::int64_t at);
// A payment as the API answers it (`FeePayment`, times on the school's clock): by id, or from a row of
// `kPaymentColumns` (alias p for the payment; the caller adds WHERE and ORDER).
inline constexpr const char* kPaymentColumns =
    "SELECT p.id, p.reference, p.amount, p.method, p.status, p.paid_at, p.created_at, p.payer, p.external_reference, "
    "p.registration_id, r.lastname, r.firstname, r.reference, c.full_name, s.timezone FROM summer_course_payments p "
    "JOIN summer_course_registrations r ON r.id = p.registration_id "
    "JOIN summer_course_classrooms sc ON sc.id = r.summer_classroom_id JOIN classrooms c ON c.id = sc.classroom_id "
    "JOIN schools s ON s.id = p.school_id ";
json::object paymentJson(store::Connection& db, std::int64_t paymentId);
json::object paymentJson(const store::Row& row);

void registerPeriodRoutes(http::Router& r);
void registerRegistrationRoutes(http::Router& r);
void registerPaymentRoutes(http::Router& r);
void registerPublicRoutes(http::Router& r);
void registerTeacherRoutes(http::Router& r);

}  // namespace norbela::summer
