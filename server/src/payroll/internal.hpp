#pragma once
// What the payroll resource files share: the pay arithmetic, labels, and the recomputation of a line
// and of a statement's status after a change.
#include <cstdint>
#include <optional>
#include <string>

#include "auth/access.hpp"
#include "common/json.hpp"
#include "http/context.hpp"
#include "http/router.hpp"
#include "http/uploads.hpp"
#include "store/store.hpp"

namespace norbela::payroll {

// Pay screens of the direction: the finance roles (direction and accountant).
inline constexpr access::RoleSet PayrollRoles = access::FinanceRoles;
// Contracts: the direction only.
inline constexpr access::RoleSet ContractRoles = access::DirectionRoles;

// The one rounding rule of pay: a share of francs is rounded to the nearest franc, halves upwards.
// numerator and denominator are non-negative; denominator > 0.
inline std::int64_t roundHalfUp(std::int64_t numerator, std::int64_t denominator) {
    return (numerator * 2 + denominator) / (denominator * 2);
}
// Tax withheld on a base at a rate in hundredths of a percent (525 = 5.25 %).
inline std::int64_t taxOn(std::int64_t base, std::int64_t rateHundredths) {
    return base <= 0 || rateHundredths <= 0 ? 0 : roundHalfUp(base * rateHundredths, 10000);
}
// "5.25", "5", "0": the rate as the statement's decimal text.
std::string rateText(std::int64_t hundredths);
// "Mars 2027".
std::string monthLabel(int year, int month);
std::string statusLabel(const std::string& status);
std::string contractTypeLabel(const std::string& type);
std::string methodLabel(const std::string& method);
bool validMethod(const std::string& method);
// "HH:MM" of minutes since midnight.
std::string hhmm(std::int64_t minutes);
// Hours as JSON: an integer when whole, else two decimals.
json::value hoursValue(std::int64_t minutes);
// A person's display name: "Prénom Nom".
std::string userName(store::Connection& db, std::optional<std::int64_t> userId);
// Stored attachment names (one per line) -> JSON list.
json::array attachmentList(const std::string& stored);

// The school of a line, statement, payment, exclusion (access rules). Monthly and summer statements
// are one table; each lookup finds its own kind only (the other kind's ids are unknown: 404).
std::optional<std::int64_t> schoolOfStatement(store::Connection& db, std::int64_t id);
std::optional<std::int64_t> schoolOfLine(store::Connection& db, std::int64_t id);
std::optional<std::int64_t> schoolOfSummerStatement(store::Connection& db, std::int64_t id);
std::optional<std::int64_t> schoolOfSummerLine(store::Connection& db, std::int64_t id);

// Summer-course pay statements (summer.cpp) reuse the monthly handlers on their own paths: the lines,
// their payments and exclusions (lines.cpp), the status changes (statements.cpp), the standardised
// invoice (einvoicing.cpp).
void registerSummerLineRoutes(http::Router& r);
void registerSummerStatementStatusRoutes(http::Router& r);
void registerSummerEinvoicingRoutes(http::Router& r);
// "Vacances du 06/07/2027 au 21/08/2027": the label of a summer period from its dates.
std::string summerPeriodLabel(const std::string& startDate, const std::string& endDate);

// Refuses (409) a change to a statement that is no longer a draft.
void requireDraft(const std::string& status);

// Recomputes a line's amounts from its sessions, exclusions, bonus, exemption and deductions, at the
// statement's rate. Answers the net amount (never stored negative: the caller refuses that first).
std::int64_t recomputeLine(store::Connection& db, std::int64_t lineId);
// Sets a payable statement to validated / in_progress / paid from its lines and payments.
void recomputeStatus(store::Connection& db, std::int64_t statementId, std::int64_t now);

// The line's money as the screens show it (statement and teacher lists).
struct LineMoney {
    std::int64_t gross = 0, excluded = 0, bonus = 0, finalAmount = 0, tax = 0, deductions = 0, net = 0, paid = 0;
    std::int64_t remaining() const { return net - paid > 0 ? net - paid : 0; }
    bool fullyPaid() const { return net - paid <= 0; }
};
LineMoney lineMoney(store::Connection& db, std::int64_t lineId);

// The line's invoice fields (hasInvoice, invoiceFile, invoiceStatus, invoiceRejectionReason,
// invoiceGenerated) from columns file, status, reason, generated of `r` starting at `first`.
void addInvoiceFields(json::object& o, const store::Row& r, std::size_t first);

// Generates the draft statement of a month of the current school year (October to December in its
// first calendar year, January to September in the second). A month that already has a draft answers
// it unchanged (created = false); a validated one is 409; a month with nobody to pay is 422.
struct Generated {
    std::int64_t id = 0;
    bool created = false;
    std::string label;
};
Generated generateMonth(store::Connection& db, std::int64_t schoolId, int month, std::optional<std::int64_t> userId,
                        std::int64_t now);

// Answers shared by the statement, line, remittance and teacher routes.
json::object statementJson(store::Connection& db, std::int64_t id);
// A line of kLines' shape (see statements.cpp).
json::object lineJson(store::Connection& db, const store::Row& r);
// A remittance row: id, paid_at, method, notes, attachments, amount.
json::object remittanceJson(const store::Row& r);

// A payment or remittance form (multipart): amount as digits only, paidAt, paymentMethod
// (`defaultMethod` when absent), notes, and the files of `attachments[]`.
struct FormPayment {
    std::int64_t amount = 0;
    std::string paidAt, method;
    std::optional<std::string> notes;
    std::vector<uploads::Part> files;
};
FormPayment readPaymentForm(http::Context& ctx, const char* defaultMethod);
// Stores the files in the payroll upload folder; answers their names, one per line.
std::string storeAttachments(http::Context& ctx, std::int64_t schoolId, const std::vector<uploads::Part>& files);

}  // namespace norbela::payroll
