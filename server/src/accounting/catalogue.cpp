// The catalogue of operation accounts, one list for every school, and the checks of the accounts a
// record names.
#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"

namespace norbela::accounting {
namespace {

// Accounts are grouped by category first, then sorted by their stored position within each
// category.
constexpr const char* kAll = "SELECT id, code, name FROM operation_accounts ORDER BY category, position, id";
constexpr const char* kOfCategory =
    "SELECT id, code, name FROM operation_accounts WHERE category = $1 ORDER BY position, id";
constexpr const char* kOne = "SELECT id, code, name, category FROM operation_accounts WHERE id = $1";

// These are the only three categories that listAccounts and requireAccount accept.
bool knownCategory(const std::string& c) { return c == "revenue" || c == "expense" || c == "treasury"; }

// The label joins code and name, so code 601 and name Fournitures give "601 - Fournitures".
json::object accountJson(const store::Row& r) {
    return {{"id", json::id(r.integer(0))}, {"label", r.text(1) + " - " + r.text(2)}, {"name", r.text(2)}};
}

http::Response listAccounts(http::Context& ctx) {
    auto category = ctx.query("category");
    if (category && !category->empty() && !knownCategory(*category))
        throw badRequest("Catégorie de compte inconnue : revenue, expense ou treasury.", "category");
    auto rows = category && !category->empty() ? ctx.db.query(kOfCategory, {*category}) : ctx.db.query(kAll);
    json::array items;
    for (const auto& r : rows.rows) items.push_back(accountJson(r));
    return http::ok(json::object{{"items", items}});
}

}  // namespace

// An unknown id and an account of another category both fail with the same error, whose message is
// chosen by the expected category. On success the id is returned unchanged.
std::int64_t requireAccount(store::Connection& db, std::int64_t id, const char* category, const char* field) {
    auto rows = db.query(kOne, {id});
    if (rows.empty() || rows.first().text(3) != category) {
        const std::string c = category;
        const char* what = c == "treasury" ? "Compte de trésorerie inconnu." :
                           c == "revenue"  ? "Compte de recette inconnu." :
                                             "Compte de dépense inconnu.";
        throw unprocessable(what, field);
    }
    return id;
}

// An absent or unknown id gives null rather than an error, so a deleted account does not break the
// rendering of a record.
json::value accountRef(store::Connection& db, std::optional<std::int64_t> id) {
    if (!id) return nullptr;
    auto rows = db.query(kOne, {*id});
    if (rows.empty()) return nullptr;
    return accountJson(rows.first());
}

void registerCatalogueRoutes(http::Router& r) {
    // The catalogue is the same for every school and holds nothing private.
    r.get("/api/operation-accounts", http::signedIn("one catalogue for every school"), listAccounts, http::kKeptAnswer);
}

}  // namespace norbela::accounting
