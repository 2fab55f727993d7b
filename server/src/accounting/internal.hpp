#pragma once
// What the accounting books share: who may use them, the checks of the accounts, parties and
// beneficiaries a record names, and the documents attached to a record.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "auth/access.hpp"
#include "common/json.hpp"
#include "http/context.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace norbela::pdf {
class Document;
}

namespace norbela::accounting {

// The accounting screens: the finance roles (direction and accountant); an administrator always.
inline constexpr access::RoleSet AccountingRoles = access::FinanceRoles;

// An operation account of the catalogue with the given category ('revenue', 'expense', 'treasury');
// 422 naming `field` when the id names none of that category.
std::int64_t requireAccount(store::Connection& db, std::int64_t id, const char* category, const char* field);
// {id, label, name} of an account, or null.
json::value accountRef(store::Connection& db, std::optional<std::int64_t> id);

// An active client or supplier ('client' | 'supplier') of the school; 422 naming `field` otherwise.
std::int64_t requireActiveParty(store::Connection& db, std::int64_t schoolId, const char* kind, std::int64_t id,
                                const char* field);
std::optional<std::int64_t> schoolOfParty(store::Connection& db, std::int64_t id);
std::optional<std::int64_t> schoolOfEmployee(store::Connection& db, std::int64_t id);

// A person the school pays: a teacher (`id` = his membership in the school) or an employee.
struct Beneficiary {
    std::string type;  // "teacher" | "employee"
    std::int64_t id = 0;
    std::string name;      // "Prénom Nom"
    std::string position;  // "Enseignant" for a teacher
    bool active = true;
};
// The beneficiary (beneficiaryType, beneficiaryId) of a request, in this school; 422 when it names
// nobody there, or somebody inactive when `activeOnly`.
Beneficiary requireBeneficiary(store::Connection& db, std::int64_t schoolId, const std::string& type,
                               std::int64_t id, bool activeOnly = true);
// Reads beneficiaryType and beneficiaryId of a body and resolves them as above.
Beneficiary readBeneficiary(store::Connection& db, std::int64_t schoolId, const json::object& body,
                            bool activeOnly = true);
// {type, typeLabel, typeColor, id, name, position}: the beneficiary as the lists show it.
json::object beneficiaryJson(const Beneficiary& b);
// The employee columns in the order `employeeJson` reads them.
inline constexpr const char* kEmployeeColumns =
    "SELECT id, firstname, lastname, position, contract_type, base_salary, tax_rate_hundredths, address, phone, "
    "ifu_number, is_cnss_registered, cnss_number, is_active FROM employees ";
// The full employee record of a row read with kEmployeeColumns.
json::object employeeJson(const store::Row& r);
std::optional<Beneficiary> findBeneficiary(store::Connection& db, std::int64_t schoolId, const std::string& type,
                                           std::int64_t id);

// Documents attached to records. A book registers the kind of its records ("recette", "depense"...)
// with the school owning one of them: that adds POST /api/attachments/<kind>/{ownerId}.
void registerAttachmentOwner(http::Router& r, const std::string& kind, http::AccessRule::SchoolOf schoolOfOwner);
// [{id, url, originalName, filename}] of a record, in upload order.
json::array attachmentsOf(store::Connection& db, const std::string& kind, std::int64_t ownerId);
// Forgets the documents of a deleted record (their stored files stay until the uploads are swept).
void deleteAttachmentsOf(store::Connection& db, const std::string& kind, std::int64_t ownerId);

// ---- The books: revenues, gifts, the budget and the overview share these.

// Month keys "2026-03" -> "mars 2026" (label) and "mars" (short label).
std::string monthLabel(const std::string& key);
std::string monthShortLabel(const std::string& key);

// Money of a school and year as the overview and the budget count it: total and count, per month
// ("YYYY-MM") and per budget line.
struct Totals {
    std::int64_t total = 0, count = 0;
    std::map<std::string, std::int64_t> byMonth, countByMonth;
    std::map<std::int64_t, std::int64_t> byBudgetLine;
    void add(const std::string& month, std::optional<std::int64_t> budgetLine, std::int64_t amount, std::int64_t n = 1);
};
// Money received: completed fee payments, completed summer-course payments (year of their period) and
// manual revenues (the revenue list's and the ledger's total).
Totals revenueTotals(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);
// Money spent, committed amounts: external gifts paid, expenses at quantity x unit price (paid or not)
// and missions. The overview's expenses and the budget's realised expense amounts both read this one
// function.
Totals expenseTotals(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);

// What a revenue or a gift is tied to: accounts, budget line, method, references.
struct Links {
    std::optional<std::int64_t> budgetLine, operationAccount, treasuryAccount;
    std::optional<std::string> method, reference, notes;
};
// Reads budgetLineId (a line of `category` in the school's budget of the year), operationAccountId (an
// account of `accountCategory`), treasuryAccountId, method (cash, check, bank_transfer, momo), reference
// and notes (blank = none); 422 naming the field otherwise.
Links readLinks(store::Connection& db, const json::object& body, std::int64_t schoolId, std::int64_t yearId,
                const char* category, const char* accountCategory);
// budgetLineId of a body: a line of `category` ('revenue' | 'expense') in the school's budget of the year;
// nothing when absent; 422 naming the field otherwise.
std::optional<std::int64_t> readBudgetLine(store::Connection& db, const json::object& body, std::int64_t schoolId,
                                           std::int64_t yearId, const char* category);
// {id, name} of a budget line (its template's name), or null.
json::value budgetLineRef(store::Connection& db, std::optional<std::int64_t> lineId);
// The payment method's label, or null.
json::value methodLabelOrNull(const std::optional<std::string>& method);
// A calendar date of the body ("2026-03-05", a date-time keeps its date); absent: the school's today.
std::string readDay(store::Connection& db, const json::object& body, const char* field, std::int64_t schoolId,
                    std::int64_t now);
// The school's name and contact line at the top of a receipt.
void receiptHeader(store::Connection& db, std::int64_t schoolId, pdf::Document& doc);
// "RCT-2526-000001": the next number of a counter of the school for a year, never reused (the counter's
// row stays locked until the transaction ends, so concurrent writes queue and a refused one gives its
// number back).
std::string nextReceiptNumber(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, const char* prefix);

}  // namespace norbela::accounting
