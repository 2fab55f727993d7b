// Recording a fee payment: the row, its receipt number and the running totals, in the caller's
// transaction.
#include "common/time.hpp"
#include "core/schools.hpp"
#include "enrolment/payments/internal.hpp"
#include "enrolment/payments/pages.hpp"
#include "enrolment/payments/statements.hpp"

namespace norbela::enrolment {

using namespace paymentsql;

// The payment is written on the caller's connection in a fixed order: first its receipt number,
// then the row, then the running totals. The result carries the new id, the reference and the
// timezone used for the local day.
Recorded recordPaymentIn(store::Connection& db, const RegistrationRef& reg, std::int64_t startYear, std::int64_t endYear,
                         const std::string& tz, std::int64_t amount, const std::string& method, const std::string& status,
                         const std::optional<std::string>& payer, const std::optional<std::string>& external,
                         std::int64_t cashierId, std::int64_t now) {
    auto ref = nextReceiptReference(db, reg, startYear, endYear);
    auto day = timeutil::localDate(tz, now);
    // Only a completed payment gets a paid_at time; any other status stores null.
    store::Param paidAt = status == "completed" ? store::Param{now} : store::Param{nullptr};
    // A cashier id of 0 is stored as null.
    auto id = db.query(kInsertPayment, {reg.schoolId, reg.yearId, reg.id, ref, amount, method, status,
                                        paidAt, day, store::optText(payer), store::optText(external),
                                        cashierId ? store::Param{cashierId} : store::Param{nullptr}, now})
                  .first()
                  .integer(0);
    // One total row per school, year, local day, status and method is created or increased by the
    // amount and a count of 1. The list counts and takings are read from these totals, so they
    // would drift from the payment rows without this step.
    db.exec(kBookTotals, {reg.schoolId, reg.yearId, day, status, method, amount, std::int64_t{1}});
    touchPaymentList(db, reg.schoolId, reg.yearId);
    return Recorded{id, ref, tz};
}

// The year's bounds and the school's timezone are read here for callers that do not already hold
// them.
Recorded recordPayment(store::Connection& db, const RegistrationRef& reg, std::int64_t amount, const std::string& method,
                       const std::string& status, const std::optional<std::string>& payer,
                       const std::optional<std::string>& external, std::int64_t cashierId, std::int64_t now) {
    auto year = db.one("SELECT start_year, end_year FROM academic_years WHERE id = $1", {reg.yearId});
    return recordPaymentIn(db, reg, year->integer(0), year->integer(1), core::schoolTimezone(db, reg.schoolId), amount,
                           method, status, payer, external, cashierId, now);
}

}  // namespace norbela::enrolment
