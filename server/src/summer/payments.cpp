// Payments of summer-course registrations: at the desk, the school's list with totals over the whole
// filtered set, and the receipt.
#include <algorithm>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "docs/csv.hpp"
#include "docs/pdf.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms.hpp"
#include "summer/internal.hpp"

namespace norbela::summer {
namespace {

// Only these methods can be typed in at the desk; the list filter also accepts the online
// providers.
constexpr const char* kDeskMethods[] = {"cash", "check", "bank_transfer", "momo"};

// $1 school, $2 year, $3 status, $4 method, $5 folded search pattern, $6 the search as typed (a
// receipt number matches exactly); null = no filter.
constexpr const char* kListFrom =
    "JOIN summer_course_periods pe ON pe.id = p.period_id WHERE p.school_id = $1 AND pe.year_id = $2 "
    "AND (CAST($3 AS TEXT) IS NULL OR p.status = CAST($3 AS TEXT)) "
    "AND (CAST($4 AS TEXT) IS NULL OR p.method = CAST($4 AS TEXT)) "
    "AND (CAST($5 AS TEXT) IS NULL OR r.search_key LIKE CAST($5 AS TEXT) ESCAPE '\\' "
    "OR LOWER(p.reference) = LOWER(CAST($6 AS TEXT))) ";
// $7 and $8 exist only for the page query; the totals query stops at $6.
constexpr const char* kListOrder = "ORDER BY p.created_at DESC, p.id DESC LIMIT $7 OFFSET $8";
// Each sum is wrapped in COALESCE so an empty filtered set yields 0 rather than null.
constexpr const char* kTotals =
    "SELECT COUNT(*), COALESCE(SUM(CASE WHEN p.status = 'completed' THEN p.amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN p.status = 'completed' THEN 1 ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN p.status = 'pending' THEN 1 ELSE 0 END), 0) FROM summer_course_payments p "
    "JOIN summer_course_registrations r ON r.id = p.registration_id ";
constexpr const char* kSchoolOfRegistration = "SELECT school_id FROM summer_course_registrations WHERE id = $1";
constexpr const char* kSchoolOfPayment = "SELECT school_id FROM summer_course_payments WHERE id = $1";
// Columns are read by index below: 0 status, 1 registration, 2 paid_at, 3 created_at, 4 to 5
// cashier name, 6 year label, 7 to 12 school facts, 13 to 14 period dates, 15 payment id.
constexpr const char* kReceiptFacts =
    "SELECT p.status, p.registration_id, p.paid_at, p.created_at, u.firstname, u.lastname, y.label, sch.name, "
    "sch.phone1, sch.address, sch.city, sch.email, sch.timezone, pe.start_date, pe.end_date, p.id "
    "FROM summer_course_payments p JOIN summer_course_periods pe ON pe.id = p.period_id "
    "JOIN academic_years y ON y.id = pe.year_id JOIN schools sch ON sch.id = p.school_id "
    "LEFT JOIN users u ON u.id = p.cashier_id WHERE p.id = $1";
// Only payments with an id up to this one count, so a receipt reprinted later still shows the
// balance as it stood at that payment.
constexpr const char* kPaidUpTo =
    "SELECT COALESCE(SUM(amount), 0) FROM summer_course_payments WHERE registration_id = $1 AND status = 'completed' "
    "AND id <= $2";

// isFullyPaid stays false when nothing is owed, even though remaining may be 0.
json::object balanceJson(const Balance& b) {
    return json::object{{"totalFee", b.fees},
                        {"totalPaid", b.totalPaid},
                        {"remaining", b.remaining},
                        {"progress", b.progress ? json::value(*b.progress) : json::value(nullptr)},
                        {"isFullyPaid", b.fees > 0 && b.totalPaid >= b.fees}};
}

// Rejects cancelled registrations, unknown methods, non-positive amounts, registrations with no
// fees, and overpayment. For example, with fees 50000 and 30000 paid, 20000 is accepted and 25000
// is refused.
http::Response recordDeskPayment(http::Context& ctx) {
    // The registration stays locked while its balance is read and the payment recorded.
    auto reg = findRegistration(ctx.db, ctx.idParam("id"), /*forUpdate=*/true);
    if (!reg) throw notFound("Inscription introuvable.");
    if (reg->status != "active") throw conflict("Cette inscription est annulée : aucun paiement ne peut être enregistré.");
    const auto& b = ctx.body();
    auto method = json::optString(b, "method").value_or("");
    if (std::none_of(std::begin(kDeskMethods), std::end(kDeskMethods), [&](const char* m) { return method == m; }))
        throw unprocessable("Méthode de paiement invalide.", "method");
    auto amount = json::optAmount(b, "amount", "Montant");
    if (!amount || *amount < 1) throw unprocessable("Le montant doit être supérieur à 0.", "amount");
    auto balance = balanceOf(ctx.db, *reg);
    if (balance.fees <= 0) throw unprocessable("Aucun frais n'est dû pour cette inscription.", "amount");
    // The message clamps a negative remainder (an already overpaid registration) to 0.
    if (*amount > balance.remaining)
        throw unprocessable("Le montant dépasse le reste à payer (" + money::fcfa(std::max<std::int64_t>(0, balance.remaining)) + ").",
                            "amount");
    auto payer = json::optString(b, "payer");
    // An empty payer or reference is stored as absent; the 120 limit counts bytes.
    if (payer && payer->empty()) payer.reset();
    if (payer && payer->size() > 120) throw unprocessable("Le nom du payeur compte 120 caractères au plus.", "payer");
    auto external = json::optString(b, "reference");
    if (external && external->empty()) external.reset();
    if (external && external->size() > 120) throw unprocessable("La référence compte 120 caractères au plus.", "reference");
    // Desk payments are recorded directly as completed, attributed to the signed-in user, with no
    // checkout.
    auto recorded = recordPayment(ctx.db, *reg, *amount, method, "completed", payer, external, ctx.userId(), std::nullopt, ctx.now);
    // The balance is adjusted in memory instead of read again: the row is still locked, so no
    // other payment can have slipped in.
    balance.totalPaid += *amount;
    balance.remaining -= *amount;
    balance.progress = enrolment::progressOf(balance.fees, balance.totalPaid);
    return http::created(json::object{{"message", "Paiement enregistré (" + recorded.reference + ")."},
                                      {"payment", paymentJson(ctx.db, recorded.id)},
                                      {"summary", balanceJson(balance)}});
}

// Runs two queries over the same filters: totals over the whole set, then one page of rows.
http::Response listPayments(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = enrolment::yearOf(ctx, ctx.queryId("yearId"));
    auto page = paging::read(ctx, 20, 100);
    auto status = paging::choice(ctx, "status", {"completed", "pending", "failed", "refunded"});
    auto method = paging::choice(ctx, "method", {"cash", "check", "bank_transfer", "momo", "payplus", "kkiapay", "fedapay", "demo"});
    auto search = json::trim(ctx.query("search").value_or(""));
    // The search is sent twice: folded and escaped for LIKE as $5, and raw for the exact receipt
    // match as $6. An empty search nulls both.
    store::Params params{schoolId,
                         yearId,
                         status ? store::Param{*status} : store::Param{nullptr},
                         method ? store::Param{*method} : store::Param{nullptr},
                         search.empty() ? store::Param{nullptr} : store::Param{store::likeContains(pedagogy::searchFold(search))},
                         search.empty() ? store::Param{nullptr} : store::Param{search}};
    // The totals row is taken before limit and offset are appended, because kTotals has no $7 or
    // $8.
    auto totals = ctx.db.query(std::string(kTotals) + kListFrom, params).first();
    params.push_back(page.limit);
    params.push_back(page.offset());
    json::array items;
    for (const auto& r : ctx.db.query(std::string(kPaymentColumns) + kListFrom + kListOrder, params).rows)
        items.push_back(paymentJson(r));
    // The total count comes from the totals query, not from the size of the page.
    auto out = paging::answer(std::move(items), totals.integer(0), page);
    // Over every payment the filters select, not only the page shown.
    out["totals"] = json::object{{"count", totals.integer(0)},
                                 {"completedAmount", totals.integer(1)},
                                 {"completedCount", totals.integer(2)},
                                 {"pendingCount", totals.integer(3)}};
    return http::ok(out);
}

// Lists every payment of the registration, newest first, with its live balance.
http::Response registrationPayments(http::Context& ctx) {
    auto reg = findRegistration(ctx.db, ctx.idParam("id"));
    if (!reg) throw notFound("Inscription introuvable.");
    json::array items;
    for (const auto& r : ctx.db.query(std::string(kPaymentColumns) + "WHERE p.registration_id = $1 ORDER BY p.created_at DESC, p.id DESC",
                                      {reg->id}).rows)
        items.push_back(paymentJson(r));
    return http::ok(json::object{{"items", std::move(items)}, {"summary", balanceJson(balanceOf(ctx.db, *reg))}});
}

// Builds a PDF receipt for a completed payment, showing the totals as they stood at that payment
// and the current fees.
http::Response receipt(http::Context& ctx) {
    auto f = ctx.db.one(kReceiptFacts, {ctx.idParam("id")});
    if (!f) throw notFound("Paiement introuvable.");
    if (f->text(0) != "completed") throw conflict("Reçu disponible uniquement pour un paiement confirmé.");
    auto reg = *findRegistration(ctx.db, f->integer(1));
    auto p = paymentJson(ctx.db, f->integer(15));
    // A school with no timezone set falls back to Africa/Porto-Novo.
    auto tz = f->text(12).empty() ? std::string("Africa/Porto-Novo") : f->text(12);
    auto balance = balanceOf(ctx.db, reg);
    // The sum is over completed payments up to this one, and this payment is completed too, so it
    // is always included.
    auto paidThen = ctx.db.one(kPaidUpTo, {reg.id, f->integer(15)})->integer(0);
    auto amount = p.at("amount").as_int64();

    pdf::Document doc;
    doc.title(f->text(7));
    std::string contact = f->text(9);
    // Address, city, phone and email are joined and each separator is added only after non-empty
    // text: "12 rue X, Cotonou · Tél. 97…".
    if (!f->text(10).empty()) contact += (contact.empty() ? "" : ", ") + f->text(10);
    if (!f->text(8).empty()) contact += (contact.empty() ? "" : " · ") + std::string("Tél. ") + f->text(8);
    if (!f->text(11).empty()) contact += (contact.empty() ? "" : " · ") + f->text(11);
    if (!contact.empty()) doc.paragraph(contact);
    doc.space(8);
    doc.heading("Reçu de paiement — Cours de vacances");
    doc.keyValue("Reçu n°", std::string(p.at("reference").as_string()));
    // A payment without paid_at is dated at its creation time.
    doc.keyValue("Date", enrolment::displayDateTime(tz, f->isNull(2) ? f->integer(3) : f->integer(2)));
    doc.keyValue("Élève", reg.lastname + " " + reg.firstname);
    doc.keyValue("Inscription", reg.reference);
    doc.keyValue("Classe", reg.classroomName);
    doc.keyValue("Période", enrolment::displayDate(f->text(13)) + " au " + enrolment::displayDate(f->text(14)) + " (" +
                                f->text(6) + ")");
    doc.space(4);
    doc.keyValue("Montant", money::fcfa(amount));
    doc.keyValue("Montant en lettres", money::fcfaInWords(amount));
    doc.keyValue("Méthode", std::string(p.at("methodLabel").as_string()));
    if (!p.at("externalReference").is_null()) doc.keyValue("Référence externe", std::string(p.at("externalReference").as_string()));
    if (!p.at("payer").is_null()) doc.keyValue("Payé par", std::string(p.at("payer").as_string()));
    if (!f->isNull(4)) doc.keyValue("Encaissé par", json::trim(f->text(4) + " " + f->text(5)));
    doc.space(4);
    doc.keyValue("Total dû", money::fcfa(balance.fees));
    doc.keyValue("Total payé à ce jour", money::fcfa(paidThen));
    // Uses current fees but the amount paid as of this payment, clamped at 0 if that payment
    // already exceeded the fees.
    doc.keyValue("Reste à payer après ce paiement", money::fcfa(std::max<std::int64_t>(0, balance.fees - paidThen)));
    doc.space(16);
    doc.paragraph("Ce reçu atteste le paiement ci-dessus. Conservez-le : il vous sera demandé en cas de réclamation.", 9);
    return http::document(doc.finish(), "application/pdf",
                          "recu-" + csv::fileSlug(std::string(p.at("reference").as_string())) + ".pdf");
}

// The school that owns the record named by the path's `id`, read by `Sql`.
template <const char* const* Sql>
std::optional<std::int64_t> schoolOf(store::Connection& db, std::int64_t id) {
    // The address of the SQL pointer is a template argument, so each query yields its own plain
    // function with the same signature.
    return access::schoolOfRecord(db, *Sql, id);
}

}  // namespace

void registerPaymentRoutes(http::Router& r) {
    // The POST and GET on one path share this guard, which resolves the registration's school
    // before checking the fee-desk roles.
    const auto registration = http::recordRoles("id", schoolOf<&kSchoolOfRegistration>, "Inscription introuvable.", kPaymentRoles);
    r.post("/api/summer-course-registrations/{id}/payments", registration, recordDeskPayment);
    r.get("/api/summer-course-registrations/{id}/payments", registration, registrationPayments);
    // The list is guarded by the school in its path rather than by a record lookup.
    r.get("/api/schools/{schoolId}/summer-course-payments", http::schoolRoles("schoolId", kPaymentRoles), listPayments);
    r.get("/api/summer-course-payments/{id}/receipt", http::recordRoles("id", schoolOf<&kSchoolOfPayment>, "Paiement introuvable.", kPaymentRoles), receipt);
}

}  // namespace norbela::summer
