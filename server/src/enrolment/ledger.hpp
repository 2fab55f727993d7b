#pragma once
// What a registration owes and has paid, always derived from the fees and the payments table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace norbela::enrolment {

struct Installment {
    int number = 0;
    std::int64_t amount = 0;
    std::string label;
    std::optional<std::string> dueDate;
};

// What a class costs for a year: the fees grid of the settings and the fee import write it alike.
struct ClassFees {
    std::int64_t registrationFee = 0, tuitionFee = 0;
    std::vector<Installment> installments;  // numbered from 1; their sum is checked by the caller
    bool firstMandatory = false;
    std::string firstFor = "all";
};
// Replaces the class's fees and instalments for the year.
void writeClassFees(store::Connection& db, std::int64_t classroomId, std::int64_t yearId, const ClassFees& f,
                    std::int64_t now);

struct RegistrationRef {
    std::int64_t id = 0, schoolId = 0, yearId = 0, classroomId = 0, studentId = 0;
    std::string status;
    bool hasCustomSchedule = false;
};
// `forUpdate`: the row stays locked until the transaction ends (PostgreSQL; SQLite writers are
// serialised by their transaction).
std::optional<RegistrationRef> findRegistration(store::Connection& db, std::int64_t id, bool forUpdate = false);
// Loads the registration of the path parameter `name` (404 when unknown); the route's access rule
// (`registrationRoles`) has checked the caller's roles in the school that owns it.
RegistrationRef registrationOfPath(http::Context& ctx, const char* name);
// The access rule of a route naming a registration by the path parameter `param`.
http::AccessRule registrationRoles(const char* param, access::RoleSet roles);

struct Balance {
    std::int64_t registrationFee = 0, tuitionFee = 0, fees = 0, totalPaid = 0, remaining = 0;
    std::optional<double> progress;
    bool isFullyPaid = false;
};
// Fees of the class for the year (live) and the completed payments; `upToPaymentId` limits the
// payments to those recorded up to that one (the balance printed on a receipt).
Balance balanceOf(store::Connection& db, const RegistrationRef& r, std::optional<std::int64_t> upToPaymentId = {});
Balance balanceFrom(std::int64_t registrationFee, std::int64_t tuitionFee, std::int64_t paid);
std::optional<double> progressOf(std::int64_t fees, std::int64_t paid);

std::vector<Installment> classInstallments(store::Connection& db, std::int64_t classroomId, std::int64_t yearId);
std::vector<Installment> customInstallments(store::Connection& db, std::int64_t registrationId);

// Labels of payment methods and statuses.
std::string methodLabel(const std::string& method);
std::string statusLabel(const std::string& status);

// The figures of a balance as answered: totalFee, totalPaid, remaining, progress, isFullyPaid.
json::object balanceJson(const Balance& b);
// The summary answer of a registration (`summary` of the payment summary): its figures and its
// payments, newest first.
json::object summaryJson(store::Connection& db, const RegistrationRef& r, const std::string& timezone);
// Local date-time text of a Unix time in the school's zone ("2026-10-03T09:15:00+01:00").
std::string localDateTime(const std::string& timezone, std::int64_t unixSeconds);
// "dd/mm/yyyy HH:MM" in the school's zone.
std::string displayDateTime(const std::string& timezone, std::int64_t unixSeconds);
std::string displayDate(const std::string& isoDate);  // "2026-10-15" -> "15/10/2026"

// Valid calendar date "YYYY-MM-DD".
bool validDate(const std::string& s);

}  // namespace norbela::enrolment
