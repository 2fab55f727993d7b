#pragma once
// Shared by the files of the payments folder: the payment as answered, the caller's combined read,
// recording, and the list.
#include <cstdint>
#include <optional>
#include <string>

#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/payments.hpp"

namespace norbela::enrolment {

inline const char* const kDeskMethods[] = {"cash", "check", "bank_transfer", "momo"};
bool isDeskMethod(const std::string& method);

// One payment as the API answers it (`Payment`), wherever it comes from.
struct PaymentView {
    std::int64_t id = 0;
    std::string reference;
    std::int64_t amount = 0;
    std::string method, status;
    std::optional<std::int64_t> paidAt;
    std::int64_t createdAt = 0;
    std::optional<std::string> payer, externalReference;
    std::int64_t registrationId = 0;
    std::string studentLastname, studentFirstname, idNumber, classroomName;
};
// A row of `paymentsql::kPaymentColumns`.
PaymentView paymentViewOf(const store::Row& r);
// Times are shown on the school's clock `tz`.
json::object paymentJson(const PaymentView& p, const std::string& tz);

// The roles of the rows of `part` (first column) of a combined read, the role code in `column`.
access::RoleSet rolesOfPart(const store::Result& read, std::int64_t part, int column);
// The caller's administrator flag (part 0 of a list read), kept in the request's memo.
bool callerIsAdmin(http::Context& ctx, const store::Result& read);
// The caller's read of a list: `inProgress` and `forYear` are the two shapes of one statement, the
// second taking the year asked (`?yearId=`) as its last parameter.
store::Result callerRead(http::Context& ctx, const std::string& inProgress, const std::string& forYear,
                         store::Params params);
// The year of the request (part 3 of the read), refused as `yearOf` refuses it.
std::int64_t yearOfRead(http::Context& ctx, const store::Result& read);

// Refuses (422) an amount above what remains when the registration owes fees (a positive fee), or one that
// would take what it has paid above the maximum amount.
void checkAgainstBalance(const Balance& before, std::int64_t amount);

// Records a payment of a registration whose year (`startYear`, `endYear`) and school zone the caller
// has read already.
Recorded recordPaymentIn(store::Connection& db, const RegistrationRef& reg, std::int64_t startYear, std::int64_t endYear,
                         const std::string& tz, std::int64_t amount, const std::string& method, const std::string& status,
                         const std::optional<std::string>& payer, const std::optional<std::string>& external,
                         std::int64_t cashierId, std::int64_t now);
// The next receipt number of the registration's school and year ("REC-2627-000457"), from a counter
// locked by the caller's transaction.
std::string nextReceiptReference(store::Connection& db, const RegistrationRef& reg, std::int64_t startYear,
                                 std::int64_t endYear);

// Figures from the running totals: the count of the list's filter, the year's takings and pending
// payments, and (for the desk) the takings of the school-local day and month.
struct Figures {
    std::int64_t listCount = 0, completedAmount = 0, completedCount = 0, pendingCount = 0;
    std::int64_t dayAmount = 0, dayCount = 0, monthAmount = 0, monthCount = 0;
    std::int64_t listRevision = 0;  // read in the same statement as the counts
};
// A page of the school's payments for the year (filters and search from the query). `today`
// (school-local): the desk also wants its takings, read with the count into `figures`.
json::object paymentPage(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const std::string& tz,
                         Figures* figures = nullptr, const std::optional<std::string>& today = std::nullopt);

http::Response receipt(http::Context& ctx);

}  // namespace norbela::enrolment
