// Bank accounts a school shows to the families who pay by transfer.
#include "common/errors.hpp"
#include "enrolment/internal.hpp"

namespace norbela::enrolment {
namespace {

// Lists only accounts that are not soft-deleted, oldest first; id breaks ties between accounts
// created at the same instant, so the order stays stable between calls.
constexpr const char* kBankAccounts =
    "SELECT id, bank_name, account_name, account_number, iban, bic FROM bank_accounts "
    "WHERE school_id = $1 AND deleted_at IS NULL ORDER BY created_at, id";
// Used by delete: an account already soft-deleted is not found here, so a second delete of the
// same id ends in not-found instead of stamping deleted_at again.
constexpr const char* kBankAccount = "SELECT id, school_id FROM bank_accounts WHERE id = $1 AND deleted_at IS NULL";
constexpr const char* kInsertBankAccount =
    "INSERT INTO bank_accounts (school_id, bank_name, account_name, account_number, iban, bic, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
// Soft delete: the row stays and only deleted_at is set, and every query in this file filters on
// deleted_at IS NULL.
constexpr const char* kDeleteBankAccount = "UPDATE bank_accounts SET deleted_at = $2 WHERE id = $1";
// Lets the route guard find the school that owns an account id, so roles are checked against that
// school; a deleted or unknown account resolves to no school.
constexpr const char* kSchoolOfBankAccount =
    "SELECT school_id FROM bank_accounts WHERE id = $1 AND deleted_at IS NULL";

// The school comes from the route, so only that school's accounts are returned.
http::Response listBankAccounts(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    json::array items;
    for (const auto& r : ctx.db.query(kBankAccounts, {schoolId}).rows) {
        json::object o{{"id", json::id(r.integer(0))}, {"bankName", r.text(1)}, {"accountName", r.text(2)},
                       {"accountNumber", r.text(3)}};
        // iban and bic are optional: when the column is null the key is left out of the object
        // rather than sent as null.
        if (!r.isNull(4)) o["iban"] = r.text(4);
        if (!r.isNull(5)) o["bic"] = r.text(5);
        items.push_back(o);
    }
    return http::ok(json::object{{"items", items}});
}

http::Response createBankAccount(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    // Each of the three mandatory fields must be a non-empty string of at most 120 characters
    // (std::string size counts bytes); the error carries the field name so the client can mark it.
    auto required = [&](const char* field, const char* label) {
        auto v = json::optString(b, field);
        if (!v || v->empty()) throw unprocessable(std::string("Le champ « ") + label + " » est obligatoire.", field);
        if (v->size() > 120) throw unprocessable(std::string("Le champ « ") + label + " » est trop long.", field);
        return *v;
    };
    auto bank = required("bankName", "Nom de la banque");
    auto holder = required("accountName", "Titulaire du compte");
    auto number = required("accountNumber", "Numéro de compte");
    auto iban = json::optString(b, "iban");
    // An empty iban is stored as NULL, so the list later omits it instead of showing an empty
    // value; bic gets the same treatment below.
    if (iban && iban->empty()) iban.reset();
    auto bic = json::optString(b, "bic");
    if (bic && bic->empty()) bic.reset();
    // RETURNING id yields one row, and its first column is the new account's id.
    auto id = ctx.db.query(kInsertBankAccount, {schoolId, bank, holder, number, store::optText(iban),
                                                store::optText(bic), ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"id", json::id(id)}, {"message", "Compte bancaire ajouté."}});
}

http::Response deleteBankAccount(http::Context& ctx) {
    auto a = ctx.db.one(kBankAccount, {ctx.idParam("id")});
    if (!a) throw notFound("Compte bancaire introuvable.");
    ctx.db.exec(kDeleteBankAccount, {a->integer(0), ctx.now});
    return http::ok(json::object{{"message", "Compte bancaire supprimé."}});
}

}  // namespace

void registerBankAccountRoutes(http::Router& r) {
    // The delete path has no school in it, so the guard resolves the school of the account id and
    // requires settings write roles; an unknown id gets the same not-found message as the handler.
    const auto bankAccount = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kSchoolOfBankAccount, id); },
        "Compte bancaire introuvable.", kSettingsWriteRoles);
    // Reading uses kBankReadRoles, while creation and deletion need kSettingsWriteRoles.
    r.get("/api/schools/{schoolId}/bank-accounts", http::schoolRoles("schoolId", kBankReadRoles), listBankAccounts);
    r.post("/api/schools/{schoolId}/bank-accounts", http::schoolRoles("schoolId", kSettingsWriteRoles), createBankAccount);
    r.del("/api/bank-accounts/{id}", bankAccount, deleteBankAccount);
}

}  // namespace norbela::enrolment
