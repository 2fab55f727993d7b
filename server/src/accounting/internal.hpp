#pragma once
// What the accounting books share: who may use them, the checks of the accounts, parties and
// beneficiaries a record names, and the documents attached to a record.
#include <cstdint>
#include <optional>
#include <string>

#include "auth/access.hpp"
#include "common/json.hpp"
#include "http/context.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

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

}  // namespace norbela::accounting
