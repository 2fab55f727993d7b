// Expenses: purchases from suppliers, entered in batches (one transaction), then paid in one or several
// payments. A payment never exceeds what remains, checked under a lock on the expense row; it may book
// AIB (withheld by the school, or invoiced by the supplier), removed with it. What an expense has paid
// (`amount_paid`) is the sum of its payments, kept in the transaction that adds or removes one.
#include <map>

#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "accounting/spending.hpp"
#include "common/errors.hpp"
#include "common/money.hpp"
#include "core/schools.hpp"
#include "enrolment/ledger.hpp"
#include "http/paging.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// Column positions read by expenseJson: 0 id, 1 date, 2 supplier id, 3 supplier name, 4 product, 5
// quantity, 6 unit price, 7 amount, 8 paid, 9 reference, 10 notes, 11 operation account, 12 budget
// line; the trailing space lets a WHERE clause follow.
constexpr const char* kColumns =
    "SELECT e.id, e.expense_date, e.supplier_id, p.name, e.product_name, e.quantity, e.unit_price, e.amount, "
    "e.amount_paid, e.reference, e.notes, e.operation_account_id, e.budget_line_id "
    "FROM expenses e JOIN accounting_parties p ON p.id = e.supplier_id ";
// The same join without a select list, for the summary and monthly queries that share kFilter.
constexpr const char* kFrom = "FROM expenses e JOIN accounting_parties p ON p.id = e.supplier_id ";
// $1 school, $2 year, $3 status or '', $4 search pattern or ''.
constexpr const char* kFilter =
    "WHERE e.school_id = $1 AND e.academic_year_id = $2 AND (CAST($3 AS TEXT) = '' OR CASE WHEN e.amount_paid = 0 "
    "THEN 'unpaid' WHEN e.amount_paid < e.amount THEN 'partial' ELSE 'paid' END = $3) AND (CAST($4 AS TEXT) = '' "
    "OR LOWER(e.product_name) LIKE $4 ESCAPE '\\' OR LOWER(p.name) LIKE $4 ESCAPE '\\' "
    "OR LOWER(COALESCE(e.reference, '')) LIKE $4 ESCAPE '\\') ";
// $5 and $6 page the rows; e.id breaks ties between expenses of the same date, so the order is
// total and pages do not overlap.
const std::string kList = std::string(kColumns) + kFilter + "ORDER BY e.expense_date DESC, e.id DESC LIMIT $5 OFFSET $6";
// Counts and sums over every row the filter matches, not only the current page; COALESCE turns an
// empty match into 0.
const std::string kSummary =
    std::string("SELECT COUNT(*), COALESCE(SUM(e.amount), 0), COALESCE(SUM(e.amount_paid), 0) ") + kFrom + kFilter;
// Groups by the first seven characters of the date, "2026-11-03" giving "2026-11", oldest month
// first.
const std::string kByMonth = std::string("SELECT SUBSTR(e.expense_date, 1, 7), COALESCE(SUM(e.amount), 0), COUNT(*) ") +
                             kFrom + kFilter +
                             "GROUP BY SUBSTR(e.expense_date, 1, 7) ORDER BY SUBSTR(e.expense_date, 1, 7)";
// Re-reads one expense in list shape, used after each insert of a batch.
const std::string kOne = std::string(kColumns) + "WHERE e.id = $1";
// Positions read by update, remove and pay: 0 id, 1 school, 2 year, 3 supplier, 4 amount, 5 paid,
// 6 product, 7 quantity, 8 unit price, 9 account, 10 budget line, 11 reference, 12 notes.
constexpr const char* kLock =
    "SELECT id, school_id, academic_year_id, supplier_id, amount, amount_paid, product_name, quantity, unit_price, "
    "operation_account_id, budget_line_id, reference, notes FROM expenses WHERE id = $1";
// amount_paid starts at 0 and both timestamps take $11; reference and notes stay unset until an
// update.
constexpr const char* kInsert =
    "INSERT INTO expenses (school_id, academic_year_id, expense_date, supplier_id, product_name, quantity, unit_price, "
    "amount, amount_paid, operation_account_id, budget_line_id, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 0, $9, $10, $11, $11) RETURNING id";
constexpr const char* kUpdate =
    "UPDATE expenses SET supplier_id = $2, product_name = $3, quantity = $4, unit_price = $5, amount = $6, "
    "operation_account_id = $7, budget_line_id = $8, reference = $9, notes = $10, updated_at = $11 WHERE id = $1";
constexpr const char* kDeleteAibOfExpense = "DELETE FROM aib_records WHERE expense_id = $1";
constexpr const char* kDeletePaymentsOfExpense = "DELETE FROM expense_payments WHERE expense_id = $1";
constexpr const char* kDelete = "DELETE FROM expenses WHERE id = $1";
constexpr const char* kSchoolOf = "SELECT school_id FROM expenses WHERE id = $1";

// The LEFT JOIN keeps a payment whose treasury account row is missing, with a null name; payments
// come oldest first.
constexpr const char* kPayments =
    "SELECT ep.id, ep.amount, ep.paid_at, oa.name, ep.reference FROM expense_payments ep "
    "LEFT JOIN operation_accounts oa ON oa.id = ep.treasury_account_id WHERE ep.expense_id = $1 "
    "ORDER BY ep.paid_at, ep.id";
constexpr const char* kAibOfExpense =
    "SELECT id, payment_id, type, amount FROM aib_records WHERE expense_id = $1 ORDER BY id";
constexpr const char* kInsertPayment =
    "INSERT INTO expense_payments (expense_id, school_id, amount, paid_at, treasury_account_id, reference, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
// Adds $2 to the running total; removePayment passes the payment's amount negated, so the total
// stays the sum of existing payments.
constexpr const char* kAddPaid = "UPDATE expenses SET amount_paid = amount_paid + $2, updated_at = $3 WHERE id = $1";
constexpr const char* kInsertAib =
    "INSERT INTO aib_records (school_id, academic_year_id, payment_id, expense_id, type, amount, rate_hundredths, "
    "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";
constexpr const char* kPayment = "SELECT expense_id, amount FROM expense_payments WHERE id = $1";
constexpr const char* kSchoolOfPayment = "SELECT school_id FROM expense_payments WHERE id = $1";
constexpr const char* kDeleteAibOfPayment = "DELETE FROM aib_records WHERE payment_id = $1";
constexpr const char* kDeletePayment = "DELETE FROM expense_payments WHERE id = $1";

// Filters on the AIB row's own school and year; the supplier join is LEFT, so a record is still
// listed when the party row is missing.
constexpr const char* kAibList =
    "SELECT a.id, ep.paid_at, a.type, p.name, e.product_name, ep.reference, a.rate_hundredths, a.amount "
    "FROM aib_records a JOIN expense_payments ep ON ep.id = a.payment_id JOIN expenses e ON e.id = a.expense_id "
    "LEFT JOIN accounting_parties p ON p.id = e.supplier_id "
    "WHERE a.school_id = $1 AND a.academic_year_id = $2 AND (CAST($3 AS TEXT) = '' OR a.type = $3) "
    "ORDER BY ep.paid_at DESC, a.id DESC";
// Splits the total by type under the same filter as kAibList, so the summary matches the listed
// items.
constexpr const char* kAibSummary =
    "SELECT COALESCE(SUM(CASE WHEN type = 'withheld' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN type = 'invoiced' THEN amount ELSE 0 END), 0), COUNT(*) FROM aib_records "
    "WHERE school_id = $1 AND academic_year_id = $2 AND (CAST($3 AS TEXT) = '' OR type = $3)";

// More lines in one batch is a client looping.
constexpr std::size_t kMaxLines = 50;

// Mirrors the CASE in kFilter: amount 10000 with 0 paid is unpaid, with 4000 partial, with 10000
// paid.
std::string statusOf(std::int64_t amount, std::int64_t paid) {
    if (paid <= 0) return "unpaid";
    return paid < amount ? "partial" : "paid";
}
std::string statusLabel(const std::string& s) {
    if (s == "unpaid") return "Impayée";
    if (s == "partial") return "Partielle";
    return "Payée";
}
std::string aibTypeLabel(const std::string& t) {
    return t == "withheld" ? "Prélevée par l'école" : "Prélevée par le fournisseur";
}

// Reads every AIB row of the expense once and groups them by payment id in a map, then attaches
// each payment's group; indexing the map gives an empty array for a payment without AIB, so "aibs"
// is always a list.
json::array paymentsJson(store::Connection& db, std::int64_t expenseId) {
    std::map<std::int64_t, json::array> aibs;
    for (const auto& a : db.query(kAibOfExpense, {expenseId}).rows)
        aibs[a.integer(1)].push_back(json::object{{"id", json::id(a.integer(0))},
                                                  {"type", a.text(2)},
                                                  {"typeLabel", aibTypeLabel(a.text(2))},
                                                  {"amount", a.integer(3)}});
    json::array out;
    for (const auto& p : db.query(kPayments, {expenseId}).rows) {
        // A null treasury name, from the LEFT JOIN, becomes a null treasuryAccount instead of an
        // object.
        auto treasury = p.optText(3);
        out.push_back(json::object{{"id", json::id(p.integer(0))},
                                   {"amount", p.integer(1)},
                                   {"paidAt", p.text(2)},
                                   {"treasuryAccount", treasury ? json::value(json::object{{"name", *treasury}}) : nullptr},
                                   {"reference", json::textOrNull(p.optText(4))},
                                   {"aibs", aibs[p.integer(0)]}});
    }
    return out;
}

// An expense as the lists answer it (row read with kColumns).
json::object expenseJson(store::Connection& db, const store::Row& r) {
    auto id = r.integer(0);
    // The remaining amount below is clamped at 0, so it never shows negative.
    auto amount = r.integer(7), paid = r.integer(8);
    auto status = statusOf(amount, paid);
    // Beyond the row, each expense costs queries for the account, the budget line, its documents
    // (owner key "depense") and its payments.
    return {{"id", json::id(id)},
            {"date", r.text(1)},
            {"supplier", json::object{{"id", json::id(r.integer(2))}, {"name", r.text(3)}}},
            {"productName", r.text(4)},
            {"quantity", r.integer(5)},
            {"unitPrice", r.integer(6)},
            {"amount", amount},
            {"amountPaid", paid},
            {"remaining", std::max<std::int64_t>(0, amount - paid)},
            {"status", status},
            {"statusLabel", statusLabel(status)},
            {"reference", json::textOrNull(r.optText(9))},
            {"notes", json::textOrNull(r.optText(10))},
            {"operationAccount", accountRef(db, r.optInteger(11))},
            {"budgetLine", budgetLineRef(db, r.optInteger(12))},
            {"documents", attachmentsOf(db, "depense", id)},
            {"payments", paymentsJson(db, id)}};
}

// Turns kByMonth rows into month entries; monthKeyLabel gives the display name of each key.
json::array byMonthJson(const store::Result& rows) {
    json::array out;
    for (const auto& m : rows.rows)
        out.push_back(json::object{
            {"key", m.text(0)}, {"label", monthKeyLabel(m.text(0))}, {"total", m.integer(1)}, {"count", m.integer(2)}});
    return out;
}

http::Response list(http::Context& ctx) {
    auto school = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    // An empty status or search is passed as '', which kFilter reads as no filter on that
    // condition.
    auto status = paging::choice(ctx, "status", {"unpaid", "partial", "paid"}).value_or("");
    // Lower-cased because kFilter compares against LOWER of each column.
    auto search = json::lower(json::trim(ctx.query("search").value_or("")));
    auto pattern = search.empty() ? std::string() : store::likeContains(search);
    auto page = paging::read(ctx, 20);
    // The first four parameters alone, for the summary and monthly queries, which have no paging.
    store::Params filter{school, year.id, status, pattern};

    store::Params params{school, year.id, status, pattern, page.limit, page.offset()};
    json::array items;
    for (const auto& r : ctx.db.query(kList, params).rows) items.push_back(expenseJson(ctx.db, r));
    // Totals and the count come from kSummary, so they cover every matching expense, not just this
    // page.
    auto sums = ctx.db.query(kSummary, filter).first();
    auto answer = paging::answer(std::move(items), sums.integer(0), page);
    answer["year"] = json::object{{"id", json::id(year.id)}, {"label", year.label}};
    answer["summary"] = json::object{{"total", sums.integer(1)},
                                     {"totalPaid", sums.integer(2)},
                                     {"totalRemaining", sums.integer(1) - sums.integer(2)},
                                     {"count", sums.integer(0)},
                                     {"byMonth", byMonthJson(ctx.db.query(kByMonth, filter))}};
    return http::ok(answer);
}

// "Ligne 2 : le nom du produit ou service est requis" when the batch has several lines.
[[noreturn]] void lineRefused(const ApiError& e, std::size_t n, std::size_t count) {
    // A single-line batch keeps the error exactly as thrown.
    if (count <= 1) throw e;
    std::string m = e.what();
    // Lower-cases only an ASCII capital first letter, so "Le nom" becomes "le nom" after the line
    // prefix; an accented capital stays.
    if (!m.empty() && m[0] >= 'A' && m[0] <= 'Z') m[0] = static_cast<char>(m[0] - 'A' + 'a');
    // The status is kept and the field becomes "lines", whatever field the line error named.
    throw ApiError(e.status(), "Ligne " + std::to_string(n) + " : " + m, "lines");
}

// One validated batch line, held until every line has passed, so that no insert runs before a
// later line fails.
struct Line {
    std::string product;
    std::int64_t supplier = 0, quantity = 0, unitPrice = 0;
    std::optional<std::int64_t> account;
};

// Quantity x unit price, within the amounts the server keeps.
std::int64_t amountOf(std::int64_t quantity, std::int64_t unitPrice) {
    if (quantity > json::kMaxAmount / unitPrice)
        throw unprocessable("Montant : " + money::fcfa(json::kMaxAmount) + " au plus.", "unitPrice");
    return quantity * unitPrice;
}

std::int64_t requireQuantity(const json::object& o) {
    auto q = json::optAmount(o, "quantity", "Quantité");
    if (!q || *q <= 0) throw unprocessable("La quantité doit être supérieure à 0", "quantity");
    return *q;
}
std::int64_t requireUnitPrice(const json::object& o) {
    auto p = json::optAmount(o, "unitPrice", "Prix unitaire");
    if (!p || *p <= 0) throw unprocessable("Le prix unitaire doit être supérieur à 0", "unitPrice");
    return *p;
}
std::string requireProduct(const json::object& o) {
    return requiredText(o, "productName", "Le nom du produit ou service est requis", "Produit ou service", 200);
}
std::int64_t requireSupplier(store::Connection& db, std::int64_t school, const json::object& o) {
    auto id = optId(o, "supplierId");
    if (!id) throw unprocessable("Sélectionnez un fournisseur", "supplierId");
    // The id is checked with requireActiveParty for the "supplier" role in this school.
    return requireActiveParty(db, school, "supplier", *id, "supplierId");
}
std::optional<std::int64_t> optExpenseAccount(store::Connection& db, const json::object& o) {
    auto id = optId(o, "operationAccountId");
    // An account, when given, must be of the "expense" kind.
    if (id) requireAccount(db, *id, "expense", "operationAccountId");
    return id;
}

store::Param orNull(std::optional<std::int64_t> v) { return v ? store::Param{*v} : store::Param{nullptr}; }

http::Response createBatch(http::Context& ctx) {
    auto school = ctx.schoolId();
    const auto& body = ctx.body();
    auto yearId = optId(body, "yearId");
    // Without yearId, the batch goes to the current year.
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    // An absent or null date falls back to the school's today at the request time.
    auto date = body.contains("expenseDate") && !body.at("expenseDate").is_null()
                    ? requiredDate(body, "expenseDate", "La date est requise", "Date")
                    : core::schoolToday(ctx.db, school, ctx.now);
    // One budget line applies to every line of the batch.
    auto budgetLine = readBudgetLine(ctx.db, body, school, year.id, "expense");
    auto it = body.find("lines");
    if (it == body.end() || !it->value().is_array()) throw badRequest("Le champ « lines » doit être une liste.", "lines");
    const auto& raw = it->value().as_array();
    if (raw.empty()) throw unprocessable("Ajoutez au moins une dépense.", "lines");
    if (raw.size() > kMaxLines)
        throw unprocessable("Cinquante dépenses au plus par saisie.", "lines");

    std::vector<Line> lines;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // This refusal is outside the try below, so it carries no "Ligne n" prefix.
        if (!raw[i].is_object()) throw badRequest("Chaque ligne doit être un objet.", "lines");
        const auto& o = raw[i].as_object();
        try {
            Line l;
            l.product = requireProduct(o);
            l.supplier = requireSupplier(ctx.db, school, o);
            l.quantity = requireQuantity(o);
            l.unitPrice = requireUnitPrice(o);
            // Only the range check is wanted here; the product is recomputed at insert and fits,
            // since this passed.
            amountOf(l.quantity, l.unitPrice);
            l.account = optExpenseAccount(ctx.db, o);
            lines.push_back(std::move(l));
        } catch (const ApiError& e) {
            lineRefused(e, i + 1, raw.size());
        }
    }
    json::array created;
    for (const auto& l : lines) {
        auto id = ctx.db
                      .query(kInsert, {school, year.id, date, l.supplier, l.product, l.quantity, l.unitPrice,
                                       l.quantity * l.unitPrice, orNull(l.account), orNull(budgetLine), ctx.now})
                      .first()
                      .integer(0);
        // Each created expense is answered in the same shape as the list by reading it back.
        created.push_back(expenseJson(ctx.db, ctx.db.query(kOne, {id}).first()));
    }
    auto message = lines.size() == 1 ? std::string("Dépense enregistrée.")
                                     : std::to_string(lines.size()) + " dépenses enregistrées.";
    return http::created(json::object{{"message", message}, {"depenses", created}});
}

store::Row lockExpense(http::Context& ctx, std::int64_t id) {
    // Holds a row lock on the expense for the request's transaction, so pay, update, remove and
    // payment removal on one expense do not interleave.
    auto row = ctx.db.lockForUpdate(kLock, {id});
    if (!row) throw notFound("Dépense introuvable.");
    return *row;
}

// A merging update: an absent field keeps its value; null clears the optional ones.
http::Response update(http::Context& ctx) {
    // Locked before amount_paid is read, so no payment can land between the check below and the
    // write.
    auto cur = lockExpense(ctx, ctx.idParam("id"));
    auto school = cur.integer(1);
    const auto& body = ctx.body();
    // A present field is validated as on creation; an absent one keeps the locked row's value.
    auto product = body.contains("productName") ? requireProduct(body) : cur.text(6);
    auto quantity = body.contains("quantity") ? requireQuantity(body) : cur.integer(7);
    auto unitPrice = body.contains("unitPrice") ? requireUnitPrice(body) : cur.integer(8);
    auto supplier = cur.integer(3);
    if (body.contains("supplierId")) {
        auto id = optId(body, "supplierId");
        if (!id) throw unprocessable("Sélectionnez un fournisseur", "supplierId");
        // The supplier it already names may have been deactivated since: it stays.
        if (*id != supplier) supplier = requireActiveParty(ctx.db, school, "supplier", *id, "supplierId");
    }
    // The amount is recomputed from the merged quantity and price, so changing either one updates
    // it.
    auto amount = amountOf(quantity, unitPrice);
    auto paid = cur.integer(5);
    // With 6000 paid, a new 2 × 2500 = 5000 is refused, keeping amount_paid at most the amount.
    if (amount < paid)
        throw conflict("Le montant de la dépense (" + money::francs(amount) +
                       ") ne peut pas être inférieur à ce qui est déjà payé (" + money::francs(paid) + ").");
    auto account = body.contains("operationAccountId") ? optExpenseAccount(ctx.db, body) : cur.optInteger(9);
    // The budget line is checked against the expense's own year, not the current one.
    auto line = body.contains("budgetLineId") ? readBudgetLine(ctx.db, body, school, cur.integer(2), "expense") : cur.optInteger(10);
    // Present fields are read with their length limit; absent ones keep the locked row's column,
    // 11 for reference and 12 for notes.
    auto text = [&](const char* field, const char* label, std::size_t max, std::size_t col) {
        return body.contains(field) ? optText(body, field, label, max) : cur.optText(col);
    };
    auto reference = text("reference", "Référence externe", 100, 11);
    auto notes = text("notes", "Notes", 2000, 12);
    ctx.db.exec(kUpdate, {cur.integer(0), supplier, product, quantity, unitPrice, amount, orNull(account), orNull(line),
                          store::optText(reference), store::optText(notes), ctx.now});
    return http::ok(json::object{{"message", "Dépense mise à jour."}});
}

http::Response remove(http::Context& ctx) {
    // Children go first: AIB rows, then payments, then attachments under the "depense" key, then
    // the expense.
    auto cur = lockExpense(ctx, ctx.idParam("id"));
    auto id = cur.integer(0);
    ctx.db.exec(kDeleteAibOfExpense, {id});
    ctx.db.exec(kDeletePaymentsOfExpense, {id});
    deleteAttachmentsOf(ctx.db, "depense", id);
    ctx.db.exec(kDelete, {id});
    return http::ok(json::object{{"message", "Dépense supprimée."}});
}

// "2026-11-03T14:30" (seconds and a zone, when sent, are dropped): the school's local time.
std::string requirePaidAt(const json::object& body) {
    auto v = json::optString(body, "paidAt");
    if (!v || v->empty()) throw unprocessable("La date et l'heure du paiement sont requises.", "paidAt");
    // A bare date gets midnight; anything else is cut to 16 characters, so
    // "2026-11-03T14:30:15+01:00" becomes "2026-11-03T14:30".
    auto t = v->size() == 10 ? *v + "T00:00" : v->substr(0, 16);
    auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
    // The size test comes first, so the digit lambda never reads past a shorter string; hour and
    // minute compare as two-digit text, so "23" passes and "24" fails.
    bool ok = t.size() == 16 && enrolment::validDate(t.substr(0, 10)) && t[10] == 'T' && t[13] == ':' && digit(11) &&
              digit(12) && digit(14) && digit(15) && t.substr(11, 2) < "24" && t.substr(14, 2) < "60";
    if (!ok) throw unprocessable("Date et heure du paiement invalides.", "paidAt");
    return t;
}

// type holds the request field name, "withheld" or "invoiced", which is what kInsertAib stores and
// kAibSummary sums on.
struct Aib {
    std::string type;
    std::int64_t amount = 0;
    std::optional<std::int64_t> rate;
};

// One AIB block of a payment ({amount, rate}), or nothing when absent or null.
std::optional<Aib> readAib(const json::object& body, const char* field, std::int64_t payment) {
    auto it = body.find(field);
    if (it == body.end() || it->value().is_null()) return std::nullopt;
    if (!it->value().is_object()) throw badRequest(std::string("Le champ « ") + field + " » doit être un objet.", field);
    const auto& o = it->value().as_object();
    const bool school = std::string(field) == "withheld";
    const char* label = school ? "AIB prélevée par l'école" : "AIB prélevée par le fournisseur";
    auto amount = json::optAmount(o, "amount", label);
    if (!amount || *amount <= 0)
        throw unprocessable(std::string("Le montant de l'") + label + " doit être supérieur à 0.", field);
    // For example, an AIB of 1500 on a payment of 1000 is refused.
    if (*amount > payment)
        throw unprocessable(school ? "L'AIB prélevée par l'école dépasse le paiement"
                                   : "L'AIB prélevée par le fournisseur dépasse le paiement",
                            field);
    auto rateIt = o.find("rate");
    // When the block has no rate, optRate receives a null pointer.
    auto rate = optRate(rateIt == o.end() ? nullptr : &rateIt->value(), field, "Taux AIB");
    return Aib{field, *amount, rate};
}

http::Response pay(http::Context& ctx) {
    auto cur = lockExpense(ctx, ctx.idParam("id"));
    auto id = cur.integer(0), school = cur.integer(1), year = cur.integer(2);
    // What remains comes from the locked row: amount minus amount_paid.
    auto remaining = cur.integer(4) - cur.integer(5);
    const auto& body = ctx.body();
    auto amount = json::optAmount(body, "amount", "Montant payé");
    // The amount is validated before the fully-paid test, so a bad amount is reported first, even
    // on a settled expense.
    if (!amount || *amount <= 0) throw unprocessable("Le montant payé doit être supérieur à 0", "amount");
    if (remaining <= 0) throw conflict("Cette dépense est déjà entièrement payée.");
    // With 10000 owed and 7000 paid, 3000 remains: 3000 is accepted, 3001 is refused.
    if (*amount > remaining)
        throw unprocessable("Le montant dépasse le reste à payer (" + money::francs(remaining) + ").", "amount");
    auto treasury = optId(body, "treasuryAccountId");
    if (!treasury)
        throw unprocessable("Sélectionnez la méthode de paiement (compte de trésorerie)", "treasuryAccountId");
    requireAccount(ctx.db, *treasury, "treasury", "treasuryAccountId");
    std::vector<Aib> aibs;
    // Withheld is read before invoiced, and each is optional.
    for (const char* f : {"withheld", "invoiced"})
        if (auto a = readAib(body, f, *amount)) aibs.push_back(*a);
    auto paidAt = requirePaidAt(body);
    auto reference = optText(body, "reference", "Référence externe", 100);

    auto paymentId = ctx.db
                         .query(kInsertPayment, {id, school, *amount, paidAt, *treasury, store::optText(reference), ctx.now})
                         .first()
                         .integer(0);
    // Raises amount_paid in the same transaction as the payment insert, keeping it equal to the
    // sum of payments.
    ctx.db.exec(kAddPaid, {id, *amount, ctx.now});
    for (const auto& a : aibs)
        ctx.db.exec(kInsertAib, {school, year, paymentId, id, a.type, a.amount, orNull(a.rate), ctx.now});
    return http::created(json::object{{"message", "Paiement enregistré."}, {"payment", json::object{{"id", json::id(paymentId)}}}});
}

http::Response removePayment(http::Context& ctx) {
    auto paymentId = ctx.idParam("id");
    // Read once without a lock, only to learn which expense to lock.
    auto p = ctx.db.one(kPayment, {paymentId});
    if (!p) throw notFound("Paiement introuvable.");
    auto expense = lockExpense(ctx, p->integer(0));
    // Read again under the lock: a concurrent delete of the same payment has gone first.
    p = ctx.db.one(kPayment, {paymentId});
    if (!p) throw notFound("Paiement introuvable.");
    ctx.db.exec(kDeleteAibOfPayment, {paymentId});
    ctx.db.exec(kDeletePayment, {paymentId});
    // The amount re-read under the lock is subtracted through kAddPaid with a negated value.
    ctx.db.exec(kAddPaid, {expense.integer(0), -p->integer(1), ctx.now});
    return http::ok(json::object{{"message", "Paiement supprimé."}});
}

// No paging: every AIB record of the school and year, newest payment first.
http::Response listAib(http::Context& ctx) {
    auto school = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    auto type = paging::choice(ctx, "type", {"withheld", "invoiced"}).value_or("");
    json::array items;
    for (const auto& r : ctx.db.query(kAibList, {school, year.id, type}).rows) {
        auto supplier = r.optText(3);
        items.push_back(json::object{
            {"id", json::id(r.integer(0))},
            {"date", r.text(1)},
            {"type", r.text(2)},
            {"typeLabel", aibTypeLabel(r.text(2))},
            {"supplier", supplier ? json::value(json::object{{"name", *supplier}}) : nullptr},
            {"depense", json::object{{"productName", r.text(4)}}},
            {"paymentReference", json::textOrNull(r.optText(5))},
            {"rate", rateJson(r.optInteger(6))},
            {"amount", r.integer(7)}});
    }
    auto s = ctx.db.query(kAibSummary, {school, year.id, type}).first();
    return http::ok(json::object{
        {"items", items},
        {"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}},
        {"summary", json::object{{"totalWithheld", s.integer(0)},
                                 {"totalInvoiced", s.integer(1)},
                                 {"total", s.integer(0) + s.integer(1)},
                                 {"count", s.integer(2)}}}});
}

// No row yields nullopt, which the route's record check receives for a missing expense or payment.
std::optional<std::int64_t> schoolOf(store::Connection& db, const char* sql, std::int64_t id) {
    auto r = db.one(sql, {id});
    if (!r) return std::nullopt;
    return r->integer(0);
}
std::optional<std::int64_t> schoolOfExpense(store::Connection& db, std::int64_t id) { return schoolOf(db, kSchoolOf, id); }
std::optional<std::int64_t> schoolOfPayment(store::Connection& db, std::int64_t id) {
    return schoolOf(db, kSchoolOfPayment, id);
}

}  // namespace

void registerExpenseRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    const auto expense = http::recordRoles("id", schoolOfExpense, "Dépense introuvable.", AccountingRoles);
    // The list path is English while writes use "depenses"; payments are created under their
    // expense and removed by their own id.
    r.get("/api/schools/{schoolId}/expenses", school, list);
    r.post("/api/schools/{schoolId}/depenses", school, createBatch);
    r.put("/api/depenses/{id}", expense, update);
    r.del("/api/depenses/{id}", expense, remove);
    r.post("/api/depenses/{id}/payments", expense, pay);
    // Only an expense payment: fee payments share the path prefix but never this table.
    r.del("/api/payments/{id}", http::recordRoles("id", schoolOfPayment, "Paiement introuvable.", AccountingRoles),
          removePayment);
    r.get("/api/schools/{schoolId}/aib", school, listAib);
    // Attachments use the same "depense" owner key as expenseJson and remove.
    registerAttachmentOwner(r, "depense", schoolOfExpense);
}

}  // namespace norbela::accounting
