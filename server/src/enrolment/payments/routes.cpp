// Fee payment routes: the methods offered, recording a payment, the direction's list, the cashier
// desk with its takings, and the receipt. The list and desk routes decide access in the same read as
// their data (fused rules), as `access::requireSchoolRoles` would.
#include <algorithm>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "common/time.hpp"
#include "core/notifications.hpp"
#include "enrolment/payments/internal.hpp"
#include "enrolment/payments/statements.hpp"

namespace norbela::enrolment {

void checkAgainstBalance(const Balance& before, std::int64_t amount) {
    if (before.fees > 0 && amount > before.remaining)
        throw unprocessable("Le montant dépasse le reste à payer (" + money::fcfa(std::max<std::int64_t>(0, before.remaining)) +
                            ").", "amount");
    // Without fees nothing bounds the payments but this: what a registration has paid stays one amount.
    if (before.totalPaid + amount > json::kMaxAmount)
        throw unprocessable(
            "Le total payé pour cette inscription ne peut pas dépasser " + money::fcfa(json::kMaxAmount) + ".", "amount");
}

namespace {

using namespace paymentsql;

http::Response listMethods(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    json::array methods;
    if (accountingEnabled(ctx.db, schoolId, yearId))
        for (auto m : kDeskMethods) methods.push_back(json::object{{"method", m}, {"label", methodLabel(m)}});
    return http::ok(json::object{{"methods", methods}});
}

// The amount and method of a new payment (checked before the registration's state).
std::pair<std::int64_t, std::string> readAmountAndMethod(const json::object& b) {
    auto amount = json::optAmount(b, "amount", "Montant");
    if (!amount) throw unprocessable("Montant requis", "amount");
    if (*amount < 1) throw unprocessable("Le montant doit etre superieur a 0", "amount");
    auto method = json::optString(b, "method").value_or("");
    if (method.empty()) throw unprocessable("Methode de paiement requise", "method");
    return {*amount, method};
}

// The payer and external reference (empty = none, 120 characters at most each).
std::pair<std::optional<std::string>, std::optional<std::string>> readPayerAndReference(const json::object& b) {
    auto payer = json::optString(b, "payer");
    if (payer && payer->empty()) payer.reset();
    auto external = json::optString(b, "reference");
    if (external && external->empty()) external.reset();
    if ((payer && payer->size() > 120) || (external && external->size() > 120))
        throw unprocessable("Le payeur et la référence font 120 caractères au plus.");
    return {payer, external};
}

http::Response createPayment(http::Context& ctx) {
    // The registration row is locked as it is read, so that concurrent payments on it run one after
    // the other; everything else is read after the lock, so that the amount paid is final.
    auto reg = findRegistration(ctx.db, ctx.idParam("id"), /*forUpdate=*/true);
    if (!reg) throw notFound("Inscription introuvable.");
    auto read = ctx.db.query(kPaymentContext, {reg->schoolId, reg->yearId, reg->classroomId, reg->id, reg->studentId,
                                               reg->classroomId, ctx.userId()});
    auto facts = std::find_if(read.rows.begin(), read.rows.end(), [](const store::Row& r) { return r.integer(0) == 0; });
    if (facts == read.rows.end()) throw notFound("Inscription introuvable.");
    // The school exists: it owns the registration.
    ctx.adminMemo = !facts->isNull(12) && facts->boolean(12);
    access::requireHeld(*ctx.adminMemo, rolesOfPart(read, 1, 8), kPaymentRoles);
    const auto& b = ctx.body();
    auto [amount, method] = readAmountAndMethod(b);
    if (reg->status != "active") throw conflict("Cette inscription n'est plus active : aucun paiement n'est possible.");
    if (facts->isNull(3) || !facts->boolean(3))
        throw unprocessable("Le suivi comptable n'est pas activé pour cette année : activez « Suivi comptable » "
                            "dans Paramètres > Inscriptions pour encaisser les scolarités.", "method");
    if (!isDeskMethod(method)) throw unprocessable("Méthode de paiement non proposée : " + method + ".", "method");
    auto [payer, external] = readPayerAndReference(b);
    auto before = balanceFrom(facts->isNull(4) ? 0 : facts->integer(4), facts->isNull(5) ? 0 : facts->integer(5),
                              facts->integer(6));
    checkAgainstBalance(before, amount);
    auto timezone = facts->isNull(7) ? std::string("Africa/Porto-Novo") : facts->text(7);
    auto p = recordPaymentIn(ctx.db, *reg, facts->integer(1), facts->integer(2), timezone, amount, method, "completed",
                             payer, external, ctx.userId(), ctx.now);
    PaymentView view{p.id,  p.reference, amount, method, "completed", ctx.now, ctx.now, payer, external, reg->id,
                     facts->optText(8).value_or(""), facts->optText(9).value_or(""), facts->optText(10).value_or(""),
                     facts->optText(11).value_or("")};
    // The parents hear of it.
    for (const auto& parent : ctx.db.query(kParents, {reg->studentId}).rows)
        core::notifyUser(ctx.db, parent.integer(0), "student_payment", "Paiement de scolarité reçu",
                         "Paiement de " + money::fcfa(amount) + " reçu pour " + view.studentFirstname + " " +
                             view.studentLastname + " (reçu " + p.reference + ").",
                         std::nullopt, ctx.now);
    // The new balance follows from the one read under the lock; the payment history is read with
    // the registration's summary.
    auto after = balanceFrom(before.registrationFee, before.tuitionFee, before.totalPaid + amount);
    return http::created(json::object{{"payment", paymentJson(view, p.timezone)}, {"summary", balanceJson(after)}});
}

http::Response listSchoolPayments(http::Context& ctx) {
    auto schoolId = ctx.idParam("schoolId");
    // The caller's roles in the school, the school's zone and the year, in one read.
    auto read = callerRead(ctx, kSchoolListCaller, kSchoolListCallerForYear, {ctx.userId(), schoolId});
    access::requireHeld(callerIsAdmin(ctx, read), rolesOfPart(read, 1, 6), kPaymentListRoles);
    auto school = std::find_if(read.rows.begin(), read.rows.end(), [](const store::Row& r) { return r.integer(0) == 2; });
    if (school == read.rows.end()) throw notFound("École introuvable.");
    auto yearId = yearOfRead(ctx, read);
    return http::ok(paymentPage(ctx, schoolId, yearId, school->text(5)));
}

// The desk's takings: completed payments of the school on the school-local day and month, and of the
// academic year, with the pending ones of the year; the list filters play no part.
json::object takings(const Figures& f) {
    return json::object{{"today", json::object{{"amount", f.dayAmount}, {"count", f.dayCount}}},
                        {"month", json::object{{"amount", f.monthAmount}, {"count", f.monthCount}}},
                        {"year", json::object{{"amount", f.completedAmount}, {"count", f.completedCount}}},
                        {"pendingCount", f.pendingCount}};
}

struct DeskSchool {
    std::int64_t id;
    std::string name, timezone;
    access::RoleSet roles = 0;
};

// The schools whose desk the caller works (every school for an administrator), in membership order.
std::vector<DeskSchool> deskSchools(bool admin, const store::Result& read) {
    std::vector<DeskSchool> mine;
    for (const auto& r : read.rows) {
        if (r.integer(0) != (admin ? 2 : 1)) continue;
        auto it = std::find_if(mine.begin(), mine.end(), [&](const DeskSchool& d) { return d.id == r.integer(3); });
        if (it == mine.end()) it = mine.insert(mine.end(), DeskSchool{r.integer(3), r.text(4), r.text(5)});
        if (!admin && !r.isNull(6)) it->roles |= access::roleFromCode(r.text(6));
    }
    std::erase_if(mine, [&](const DeskSchool& d) { return !admin && !(d.roles & kPaymentListRoles); });
    return mine;
}

// The desk answers for the asked school when the caller works its desk there, else for his first
// desk school; `hasAccess` is false when he has none.
http::Response cashierPayments(http::Context& ctx) {
    auto read = callerRead(ctx, kDeskCaller, kDeskCallerForYear, {ctx.userId()});
    auto schools = deskSchools(callerIsAdmin(ctx, read), read);
    json::array available;
    for (const auto& d : schools) available.push_back(json::object{{"id", json::id(d.id)}, {"name", d.name}});
    if (schools.empty())
        return http::ok(json::object{{"hasAccess", false},
                                     {"message", "Vous n'avez pas accès à la caisse des scolarités."},
                                     {"school", nullptr},
                                     {"availableSchools", available},
                                     {"items", json::array{}},
                                     {"view", json::object{{"currentPage", 1}, {"totalPages", 0}, {"totalItems", 0}}}});
    auto served = schools.front();
    if (auto asked = ctx.queryId("schoolId"))
        for (const auto& s : schools)
            if (s.id == *asked) served = s;
    // The served school is one where the read found the caller's desk roles (or he is an
    // administrator): the access is decided.
    auto yearId = yearOfRead(ctx, read);
    const auto& tz = served.timezone;
    Figures figures;
    auto answer = paymentPage(ctx, served.id, yearId, tz, &figures, timeutil::localDate(tz, ctx.now));
    answer["hasAccess"] = true;
    answer["message"] = "";
    answer["school"] = json::object{{"id", json::id(served.id)}, {"name", served.name}, {"timezone", served.timezone}};
    answer["availableSchools"] = available;
    answer["yearId"] = json::id(yearId);
    answer["stats"] = takings(figures);
    return http::ok(answer);
}

}  // namespace

void registerPaymentRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/payment-methods", http::schoolRoles("schoolId", kPaymentRoles | access::FinanceRoles), listMethods);
    // The payment routes read the caller's roles in the same statement as their data.
    r.post("/api/registrations/{id}/payments",
           http::fusedRoles(kPaymentRoles, "in the registration's school, read with the registration locked"),
           createPayment);
    // Kept until the next commit, 10 s at most: the desk's takings of "today" follow midnight that late.
    const http::RouteOptions keptList{.cacheSeconds = 10};
    r.get("/api/schools/{schoolId}/payments", http::fusedRoles(kPaymentListRoles, "in the school of the path"),
          listSchoolPayments, keptList);
    r.get("/api/cashier/payments",
          http::fusedRoles(kPaymentListRoles, "the caller's desk schools; none answers hasAccess false"),
          cashierPayments, keptList);
    const auto payment = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM fee_payments WHERE id = $1", id);
        },
        "Paiement introuvable.", kPaymentListRoles | kRegistrationReadRoles);
    r.get("/api/payments/{id}/receipt", payment, receipt);
}

}  // namespace norbela::enrolment
