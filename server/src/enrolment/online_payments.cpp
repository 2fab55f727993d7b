// The public fee payment page (/paiement-scolarite/{schoolId}), the providers' payment notifications
// (POST /api/webhooks/payments/{provider}) and the stand-in provider (/demo-paiement/...).
//
// A parent finds his child's registration by its number and the child's birth date (never a list),
// sees what remains, and starts a payment: a `pending` fee payment of at most what remains, and a
// checkout id for the provider. Only the provider's notification, signed with the provider's secret
// stored in the school's settings, turns it `completed` or `failed`; it is counted once per
// provider transaction, and never above what remains when it lands (else it fails). The browser is
// never trusted with an amount or a state.
#include "enrolment/online_payments.hpp"

#include <algorithm>
#include <map>

#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/http_post.hpp"
#include "common/log.hpp"
#include "common/money.hpp"
#include "common/time.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/payments.hpp"
#include "enrolment/payments/pages.hpp"
#include "enrolment/payments/statements.hpp"
#include "http/html.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// Each page takes the school's name from column 1 as its subtitle.
constexpr const char* kSchool = "SELECT id, name, timezone FROM schools WHERE id = $1";
// The active registration of the year in progress of a student found by number and birth date.
constexpr const char* kFindRegistration =
    "SELECT r.id, s.lastname, s.firstname, s.id_number, c.full_name FROM students s "
    "JOIN registrations r ON r.student_id = s.id AND r.status = 'active' "
    "JOIN classrooms c ON c.id = r.classroom_id "
    "WHERE s.school_id = $1 AND (LOWER(s.id_number) = LOWER($2) OR LOWER(s.educmaster_number) = LOWER($2)) "
    "AND s.birth_at = $3 AND r.year_id = $4 ORDER BY r.id DESC LIMIT 1";
// The checkout token stored here is what later names the row in browser URLs and in provider
// notifications.
constexpr const char* kInsertOnline =
    "INSERT INTO online_payments (school_id, registration_id, payment_id, provider, checkout, amount, status, "
    "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, 'pending', $7, $7)";
// Columns 0–8 are read by position in the return page, the notification and the demo pages. The
// join supplies the receipt reference.
constexpr const char* kOnlineByCheckout =
    "SELECT o.id, o.school_id, o.registration_id, o.payment_id, o.provider, o.transaction_id, o.amount, o.status, "
    "p.reference FROM online_payments o JOIN fee_payments p ON p.id = o.payment_id WHERE o.checkout = $1";
// The status guard makes this a compare-and-set: when two notifications race on one row, only one
// changes it, and the other sees 0 rows and gets a conflict.
constexpr const char* kSettleOnline =
    "UPDATE online_payments SET status = $2, transaction_id = $3, updated_at = $4 WHERE id = $1 AND status = 'pending'";
// Method, local day and year are the keys under which the pending amount was counted in the
// running totals; they are needed to take it back out.
constexpr const char* kPaymentRow = "SELECT method, local_day, year_id FROM fee_payments WHERE id = $1";
// The provider's transaction id is stored as the external reference of the fee payment.
constexpr const char* kSettlePayment =
    "UPDATE fee_payments SET status = $2, paid_at = $3, local_day = $4, external_reference = $5 WHERE id = $1";
constexpr const char* kPaidSoFar =
    "SELECT COALESCE(SUM(amount), 0) FROM fee_payments WHERE registration_id = $1 AND status = 'completed'";

// Inline styles only, because the policy set by `pageAnswer` allows inline styles and no other
// source.
const char* kStyle =
    "*{box-sizing:border-box}body{font-family:system-ui,-apple-system,'Segoe UI',sans-serif;background:#f3f5f9;"
    "color:#1e293b;margin:0;padding:40px 16px}main{background:#fff;max-width:640px;margin:0 auto;border-radius:14px;"
    "box-shadow:0 2px 16px rgba(0,0,0,.08);overflow:hidden}header{background:#003466;color:#fff;padding:24px 28px}"
    "header p{margin:6px 0 0;opacity:.85}h1{font-size:22px;margin:0}.body{padding:8px 28px 28px}"
    "label{display:block;margin:14px 0 6px;font-weight:600;font-size:14px}input,select{width:100%;padding:10px;"
    "border:1px solid #cbd5e1;border-radius:8px;font-size:15px;font-family:inherit;background:#fff}"
    "button{margin-top:22px;width:100%;padding:13px;background:#003466;color:#fff;border:0;border-radius:8px;"
    "font-size:16px;font-weight:600;cursor:pointer}button.secondary{background:#b91c1c}"
    "table{width:100%;border-collapse:collapse;margin-top:18px}td{padding:8px 0;border-bottom:1px solid #e2e8f0}"
    "td:last-child{text-align:right;font-weight:600}"
    ".error{background:#FEE2E2;color:#991B1B;border:1px solid #F87171;padding:12px 14px;border-radius:8px;margin-top:20px}"
    ".notice{background:#fef3c7;color:#92400e;border:1px solid #fcd34d;padding:14px;border-radius:8px;margin-top:20px}"
    ".success{background:#dcfce7;color:#166534;border:1px solid #86efac;padding:14px;border-radius:8px;margin-top:20px}";

// Title and subtitle are escaped here. Body and head are inserted as given, so every caller
// escapes its own user text with html::escape.
std::string page(const std::string& title, const std::string& subtitle, const std::string& body,
                 const std::string& head = {}) {
    return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\"><title>" +
           html::escape(title) + "</title>" + head + "<style>" + kStyle + "</style></head><body><main><header><h1>" +
           html::escape(title) + "</h1><p>" + html::escape(subtitle) + "</p></header><div class=\"body\">" + body +
           "</div></main></body></html>";
}

// The pages' answer: their forms post to this server only.
http::Response pageAnswer(int status, std::string body) {
    // Rewrites the header that html::answer set: no scripts or outside resources, forms post only
    // to this origin, and the page cannot be framed.
    auto r = html::answer(status, std::move(body));
    for (auto& h : r.headers)
        if (h.name == "Content-Security-Policy")
            h.value = "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
                      "base-uri 'none'";
    return r;
}

// Fields of an url-encoded form body (the pages' forms).
std::map<std::string, std::string> formFields(const http::Request& req) {
    // Splits on '&', then on the first '='. A pair without '=' gets an empty value, a repeated
    // name keeps the last value, and any decode failure rejects the whole form with 400. Example:
    // "numero=A12&naissance=2015-03-04" gives two entries.
    std::map<std::string, std::string> out;
    std::string_view body = req.body;
    while (!body.empty()) {
        auto amp = body.find('&');
        auto pair = body.substr(0, amp);
        auto eq = pair.find('=');
        std::string name, value;
        if (!http::percentDecode(pair.substr(0, eq), name, true) ||
            (eq != std::string_view::npos && !http::percentDecode(pair.substr(eq + 1), value, true)))
            throw badRequest("Formulaire invalide.");
        out[name] = json::trim(value);
        if (amp == std::string_view::npos) break;
        body.remove_prefix(amp + 1);
    }
    return out;
}

// A missing field reads as an empty string, so each emptiness check also covers an absent field.
std::string field(const std::map<std::string, std::string>& f, const std::string& name) {
    auto it = f.find(name);
    return it == f.end() ? std::string() : it->second;
}

// The balance is computed once, when the registration is found.
struct Found {
    RegistrationRef reg;
    std::string student, idNumber, classroom;
    Balance balance;
};

// The registration named by a number and a birth date (dd/mm/yyyy or yyyy-mm-dd), in the year in progress.
std::optional<Found> findRegistrationOf(store::Connection& db, std::int64_t schoolId, const std::string& number,
                                        std::string birth) {
    // An empty number, or one longer than the form's 40-character limit, finds nothing without
    // running a query.
    if (number.empty() || number.size() > 40) return std::nullopt;
    // "04/03/2015" becomes "2015-03-04"; any other text goes to `validDate` unchanged, so the date
    // input's yyyy-mm-dd passes through.
    if (birth.size() == 10 && birth[2] == '/' && birth[5] == '/')
        birth = birth.substr(6, 4) + "-" + birth.substr(3, 2) + "-" + birth.substr(0, 2);
    if (!validDate(birth)) return std::nullopt;
    // Only the year in progress is searched; with no current year, nobody can be found.
    auto year = core::currentAcademicYear(db);
    if (!year) return std::nullopt;
    auto yearId = std::stoll(std::string(year->at("id").as_string()));
    auto r = db.one(kFindRegistration, {schoolId, number, birth, yearId});
    if (!r) return std::nullopt;
    // Re-read to get the full `RegistrationRef` that `balanceOf` and the payment functions take.
    auto reg = findRegistration(db, r->integer(0));
    if (!reg) return std::nullopt;
    return Found{*reg, r->text(1) + " " + r->text(2), r->text(3), r->text(4), balanceOf(db, *reg)};
}

// The GET form reloads `showPaymentPage` with query parameters; the entered values are escaped
// back into the inputs, so a failed search keeps them.
std::string lookupForm(std::int64_t schoolId, const std::string& number, const std::string& birth) {
    return "<form method=\"get\" action=\"/paiement-scolarite/" + std::to_string(schoolId) +
           "\"><label for=\"numero\">Numéro matricule ou Educmaster de l'élève</label>"
           "<input id=\"numero\" name=\"numero\" required maxlength=\"40\" value=\"" + html::escape(number) +
           "\"><label for=\"naissance\">Date de naissance de l'élève</label>"
           "<input id=\"naissance\" name=\"naissance\" type=\"date\" required value=\"" + html::escape(birth) +
           "\"><button type=\"submit\">Rechercher l'inscription</button></form>";
}

// Three states: no query shows the empty form, a failed search shows the error with the form
// refilled, and a match shows the figures. A wrong number and a wrong date give the same message.
http::Response showPaymentPage(http::Context& ctx) {
    auto schoolId = ctx.idParam("schoolId");
    auto school = ctx.db.one(kSchool, {schoolId});
    if (!school) return pageAnswer(404, page("Page introuvable", "Paiement de la scolarité", "<p class=\"error\">Cette école n'existe pas.</p>"));
    auto title = "Paiement de la scolarité";
    auto number = json::trim(ctx.query("numero").value_or(""));
    auto birth = json::trim(ctx.query("naissance").value_or(""));
    std::string body = "<p>Retrouvez l'inscription de votre enfant pour payer sa scolarité en ligne.</p>";
    if (number.empty() && birth.empty()) return pageAnswer(200, page(title, school->text(1), body + lookupForm(schoolId, "", "")));
    auto found = findRegistrationOf(ctx.db, schoolId, number, birth);
    if (!found) {
        body += "<p class=\"error\">Aucune inscription ne correspond à ce numéro et à cette date de naissance.</p>";
        return pageAnswer(200, page(title, school->text(1), body + lookupForm(schoolId, number, birth)));
    }
    const auto& b = found->balance;
    // An overpaid registration shows 0 left to pay instead of a negative amount.
    auto remaining = std::max<std::int64_t>(0, b.remaining);
    body += "<table><tr><td>Élève</td><td>" + html::escape(found->student) + "</td></tr><tr><td>Matricule</td><td>" +
            html::escape(found->idNumber) + "</td></tr><tr><td>Classe</td><td>" + html::escape(found->classroom) +
            "</td></tr><tr><td>Frais de l'année</td><td>" + html::escape(money::fcfa(b.fees)) +
            "</td></tr><tr><td>Déjà payé</td><td>" + html::escape(money::fcfa(b.totalPaid)) +
            "</td></tr><tr><td>Reste à payer</td><td id=\"reste\">" + html::escape(money::fcfa(remaining)) + "</td></tr></table>";
    auto providers = onlineProviders(ctx.db, schoolId);
    // The payment form appears only when something remains, the school offers at least one
    // provider and accounting is enabled for the registration's year.
    if (b.fees <= 0 || remaining == 0) {
        body += "<p class=\"success\">Aucun montant ne reste à payer pour cette inscription.</p>";
    } else if (providers.empty() || !accountingEnabled(ctx.db, schoolId, found->reg.yearId)) {
        body += "<p class=\"notice\">Le paiement en ligne n'est pas encore proposé par cette école. Adressez-vous à la caisse.</p>";
    } else {
        // Number and birth date are sent back as hidden fields because `startPayment` finds the
        // registration again from them, never from an id. The amount's max is only a hint; the
        // server checks it again.
        body += "<form method=\"post\" action=\"/paiement-scolarite/" + std::to_string(schoolId) + "/paiement\">"
                "<input type=\"hidden\" name=\"numero\" value=\"" + html::escape(number) + "\">"
                "<input type=\"hidden\" name=\"naissance\" value=\"" + html::escape(birth) + "\">"
                "<label for=\"montant\">Montant à payer (FCFA)</label><input id=\"montant\" name=\"montant\" "
                "type=\"number\" min=\"1\" max=\"" + std::to_string(remaining) + "\" required value=\"" +
                std::to_string(remaining) + "\"><label for=\"payeur\">Nom du payeur</label>"
                "<input id=\"payeur\" name=\"payeur\" maxlength=\"120\" required>"
                "<label for=\"fournisseur\">Moyen de paiement</label><select id=\"fournisseur\" name=\"fournisseur\">";
        for (const auto& p : providers)
            body += "<option value=\"" + html::escape(p.code) + "\">" + html::escape(p.label) + "</option>";
        body += "</select><button type=\"submit\">Payer en ligne</button></form>";
    }
    return pageAnswer(200, page(title, school->text(1), body));
}

// A 303 makes the browser follow with a GET after the POST; no-store keeps the redirect out of
// caches.
http::Response redirect(const std::string& to) {
    http::Response r;
    r.status = 303;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "Redirection : " + to;
    r.set("Location", to);
    r.set("Cache-Control", "no-store");
    return r;
}

// Order: find the registration again, lock it, check the provider, parse the amount, compare it
// with the balance read under the lock, then record the pending payment and its online row. Every
// refusal is a 422 page with the lookup form refilled.
http::Response startPayment(http::Context& ctx) {
    auto schoolId = ctx.idParam("schoolId");
    auto school = ctx.db.one(kSchool, {schoolId});
    if (!school) throw notFound("École introuvable.");
    auto f = formFields(ctx.req);
    auto number = field(f, "numero"), birth = field(f, "naissance"), provider = field(f, "fournisseur");
    auto refuse = [&](const std::string& message) {
        return pageAnswer(422, page("Paiement de la scolarité", school->text(1),
                                      "<p class=\"error\">" + html::escape(message) + "</p>" + lookupForm(schoolId, number, birth)));
    };
    auto found = findRegistrationOf(ctx.db, schoolId, number, birth);
    if (!found) return refuse("Aucune inscription ne correspond à ce numéro et à cette date de naissance.");
    // The registration stays locked while its balance is read and the pending payment recorded.
    auto reg = findRegistration(ctx.db, found->reg.id, /*forUpdate=*/true);
    // The provider must be one the school offers at this moment; a code from a stale page is
    // refused.
    auto providers = onlineProviders(ctx.db, schoolId);
    if (std::none_of(providers.begin(), providers.end(), [&](const OnlineProvider& p) { return p.code == provider; }) ||
        !accountingEnabled(ctx.db, schoolId, reg->yearId))
        return refuse("Ce moyen de paiement n'est pas proposé par l'école.");
    auto text = field(f, "montant");
    // Only digits, at most ten of them, so the largest value, 9999999999, fits in int64 and stoll
    // cannot overflow; signs, decimals and spaces are rejected.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return refuse("Montant invalide.");
    auto amount = std::stoll(text);
    auto balance = balanceOf(ctx.db, *reg);
    // "0" passes the digit check, so zero is refused here.
    if (amount < 1) return refuse("Le montant doit être supérieur à 0.");
    // Pending payments are not subtracted, because `balanceOf` counts only completed ones; the
    // notification checks the remaining amount again when it lands. Example: fees 200000 and
    // 150000 paid leave 50000, so 60000 is refused.
    if (balance.fees <= 0 || amount > balance.remaining)
        return refuse("Le montant dépasse le reste à payer (" + money::fcfa(std::max<std::int64_t>(0, balance.remaining)) + ").");
    auto payer = field(f, "payeur");
    if (payer.empty() || payer.size() > 120) return refuse("Indiquez le nom du payeur (120 caractères au plus).");
    // The provider code is recorded as the payment's method, with status pending.
    auto recorded = recordPayment(ctx.db, *reg, amount, provider, "pending", payer, std::nullopt, 0, ctx.now);
    // This token alone lets a browser see the payment's return page and, for the demo, decide it.
    auto checkout = crypto::randomToken(24);
    ctx.db.exec(kInsertOnline, {schoolId, reg->id, recorded.id, provider, checkout, amount, ctx.now});
    // Only the demo provider has a checkout page on this server.
    if (provider == "demo") return redirect("/demo-paiement/" + checkout);
    // The other providers' checkout pages are reached through their own services, which this server
    // does not call yet: the payment stays pending until they notify it.
    return pageAnswer(200, page("Paiement de la scolarité", school->text(1),
                                  "<p class=\"notice\">Votre paiement " + html::escape(recorded.reference) +
                                      " est enregistré en attente de confirmation par le prestataire.</p>"));
}

// A checkout that belongs to another school gets the same 404 as an unknown one.
http::Response showReturn(http::Context& ctx) {
    auto schoolId = ctx.idParam("schoolId");
    auto school = ctx.db.one(kSchool, {schoolId});
    auto o = ctx.db.one(kOnlineByCheckout, {ctx.param("checkout")});
    if (!school || !o || o->integer(1) != schoolId)
        return pageAnswer(404, page("Paiement introuvable", "Paiement de la scolarité", "<p class=\"error\">Ce paiement est introuvable.</p>"));
    auto status = o->text(7);
    std::string body, head;
    if (status == "completed") {
        body = "<p class=\"success\" id=\"statut\">Paiement confirmé : " + html::escape(money::fcfa(o->integer(6))) +
               " (reçu " + html::escape(o->text(8)) + "). Merci.</p>";
    } else if (status == "failed") {
        body = "<p class=\"error\" id=\"statut\">Le paiement n'a pas abouti. Aucun montant n'a été enregistré.</p>";
    } else {
        // While pending, the page reloads every two seconds until the notification settles the
        // payment.
        head = "<meta http-equiv=\"refresh\" content=\"2\">";
        body = "<p class=\"notice\" id=\"statut\">Paiement en attente de confirmation par le prestataire…</p>";
    }
    body += "<p><a href=\"/paiement-scolarite/" + std::to_string(schoolId) + "\">Revenir à la page de paiement</a></p>";
    return pageAnswer(200, page("Paiement de la scolarité", school->text(1), body, head));
}

// ---------------------------------------------------------------------------------------------
// Notifications of the providers.

std::string signatureOf(const std::string& secret, const std::string& body) { return providerSignature(secret, body); }

// Order: find the payment by checkout, match the provider, verify the signature over the raw body,
// validate the fields, then settle once under the registration lock, move the running totals and
// notify the parents.
http::Response paymentNotification(http::Context& ctx) {
    auto provider = ctx.param("provider");
    const auto& b = ctx.body();
    auto checkout = json::optString(b, "checkout").value_or("");
    auto transaction = json::optString(b, "transactionId").value_or("");
    auto status = json::optString(b, "status").value_or("");
    auto o = checkout.empty() ? std::nullopt : ctx.db.one(kOnlineByCheckout, {checkout});
    // An unknown checkout and a provider mismatch give the same 404, so one provider's route
    // cannot settle another provider's payment.
    if (!o || o->text(4) != provider) throw notFound("Paiement introuvable.");
    auto secret = providerSecret(ctx.db, ctx.services.jwtKey, o->integer(1), provider);
    auto sent = std::string(ctx.req.header("x-norbela-signature"));
    // The signature covers the raw body bytes, not the parsed JSON, and is compared in constant
    // time. A school with no secret for this provider rejects every notification as invalid.
    if (!secret || sent.empty() || !crypto::equalConstantTime(sent, signatureOf(*secret, ctx.req.body)))
        throw badRequest("Signature invalide.");
    if (transaction.empty() || transaction.size() > 120) throw unprocessable("Identifiant de transaction manquant.", "transactionId");
    if (status != "completed" && status != "failed") throw unprocessable("Statut de paiement inconnu.", "status");
    auto amount = json::optInteger(b, "amount");
    // The amount must equal the one recorded as pending; a notification cannot change it.
    if (!amount || *amount != o->integer(6)) throw unprocessable("Le montant ne correspond pas au paiement.", "amount");
    // Counted once: a notification already applied answers the state it left.
    if (o->text(7) != "pending") {
        // A replay with the same transaction id gets the recorded state with 200, so a provider's
        // retries succeed; a different transaction on a settled payment gets 409.
        if (!o->isNull(5) && o->text(5) == transaction)
            return http::ok(json::object{{"status", o->text(7)}, {"reference", o->text(8)}});
        throw conflict("Ce paiement a déjà été traité.");
    }
    // Locks the registration as `startPayment` does, so a concurrent payment on it waits until
    // this transaction ends.
    auto reg = findRegistration(ctx.db, o->integer(2), /*forUpdate=*/true);
    auto balance = balanceOf(ctx.db, *reg);
    // Example: fees 200000, 180000 already completed, and a notification for 50000: 50000 is above
    // the 20000 left, so the payment is marked failed.
    auto paid = ctx.db.query(kPaidSoFar, {reg->id}).first().integer(0);
    // Never above what remains when it lands (a payment at the desk may have come first).
    if (status == "completed" && (balance.fees <= 0 || *amount > balance.fees - paid)) {
        log::info("paiement en ligne " + o->text(8) + " refusé : montant au-dessus du reste à payer");
        status = "failed";
    }
    // Zero rows means another notification settled this payment between the read above and now.
    if (ctx.db.exec(kSettleOnline, {o->integer(0), status, transaction, ctx.now}) != 1)
        throw conflict("Ce paiement a déjà été traité.");
    auto row = ctx.db.query(kPaymentRow, {o->integer(3)}).first();
    auto tz = core::schoolTimezone(ctx.db, o->integer(1));
    // A completed payment is dated on the school's local day of the notification; a failed one
    // keeps the day it was recorded.
    auto day = status == "completed" ? timeutil::localDate(tz, ctx.now) : row.text(1);
    // paid_at is set only for a completed payment.
    ctx.db.exec(kSettlePayment, {o->integer(3), status, status == "completed" ? store::Param{ctx.now} : store::Param{nullptr},
                                 day, transaction});
    // The running totals move the amount from pending to its final state.
    ctx.db.exec(paymentsql::kBookTotals, {o->integer(1), row.integer(2), row.text(1), std::string("pending"), row.text(0),
                                          -o->integer(6), std::int64_t{-1}});
    ctx.db.exec(paymentsql::kBookTotals, {o->integer(1), row.integer(2), day, status, row.text(0), o->integer(6), std::int64_t{1}});
    touchPaymentList(ctx.db, o->integer(1), row.integer(2));
    // Each linked parent is notified, but only for a completed payment.
    if (status == "completed")
        for (const auto& parent : ctx.db.query(paymentsql::kParents, {reg->studentId}).rows)
            core::notifyUser(ctx.db, parent.integer(0), "student_payment", "Paiement de scolarité reçu",
                             "Paiement en ligne de " + money::fcfa(*amount) + " reçu (reçu " + o->text(8) + ").",
                             std::nullopt, ctx.now);
    // The answered status can differ from the one sent, when an over-remaining payment was turned
    // to failed.
    return http::ok(json::object{{"status", status}, {"reference", o->text(8)}});
}

// ---------------------------------------------------------------------------------------------
// The stand-in provider: a checkout page that confirms or refuses, then notifies this server like a
// real provider would (signed with the school's secret), and sends the browser back.

http::Response showDemoCheckout(http::Context& ctx) {
    // When demo payments are not offered, or the row is not a demo payment, the page answers like
    // an unknown checkout.
    auto o = demoPaymentsOffered() ? ctx.db.one(kOnlineByCheckout, {ctx.param("checkout")}) : std::nullopt;
    if (!o || o->text(4) != "demo")
        return pageAnswer(404, page("Paiement introuvable", "Paiement de démonstration", "<p class=\"error\">Ce paiement est introuvable.</p>"));
    std::string body = "<p class=\"notice\">Prestataire de démonstration : aucun paiement réel n'est effectué.</p>"
                       "<table><tr><td>Montant</td><td>" + html::escape(money::fcfa(o->integer(6))) +
                       "</td></tr><tr><td>Référence</td><td>" + html::escape(o->text(8)) + "</td></tr></table>";
    // Decision buttons appear only while pending; the forms have no action, so they post back to
    // this same URL.
    if (o->text(7) == "pending")
        body += "<form method=\"post\"><input type=\"hidden\" name=\"decision\" value=\"completed\">"
                "<button type=\"submit\">Confirmer le paiement</button></form>"
                "<form method=\"post\"><input type=\"hidden\" name=\"decision\" value=\"failed\">"
                "<button type=\"submit\" class=\"secondary\">Refuser le paiement</button></form>";
    return pageAnswer(200, page("Paiement de démonstration", "Norbela — test", body));
}

// Any decision other than "completed" counts as failed. With no secret, or a payment already
// settled, the browser goes straight back without a notification.
http::Response decideDemoCheckout(http::Context& ctx) {
    auto checkout = ctx.param("checkout");
    auto o = demoPaymentsOffered() ? ctx.db.one(kOnlineByCheckout, {checkout}) : std::nullopt;
    if (!o || o->text(4) != "demo") throw notFound("Paiement introuvable.");
    auto decision = field(formFields(ctx.req), "decision") == "completed" ? "completed" : "failed";
    auto secret = providerSecret(ctx.db, ctx.services.jwtKey, o->integer(1), "demo");
    auto back = "/paiement-scolarite/" + std::to_string(o->integer(1)) + "/retour/" + checkout;
    if (!secret || o->text(7) != "pending") return redirect(back);
    // Built and signed like a real provider's body; the random DEMO- transaction id lets the
    // notification count it once.
    auto body = json::serialize(json::object{{"checkout", checkout},
                                             {"transactionId", "DEMO-" + crypto::randomHex(8)},
                                             {"status", decision},
                                             {"amount", o->integer(6)}});
    auto signature = signatureOf(*secret, body);
    // Posts to this server's own listen address over plain http.
    auto url = "http://" + ctx.services.settings.listen + "/api/webhooks/payments/demo";
    // Like a provider's server: after this request's commit, before the browser comes back.
    ctx.afterCommit([url, body, signature] {
        // A non-200 answer is only logged; the payment stays pending and the return page keeps
        // reloading.
        auto status = httppost::postJson(url, body, {{"X-Norbela-Signature", signature}}, 10);
        if (status != 200) log::info("notification du paiement de démonstration : réponse " + std::to_string(status));
    });
    return redirect(back);
}

}  // namespace

// HMAC-SHA256 of the body with the secret, encoded as base64url. The demo sender and the
// notification check both use it, so any change affects both sides.
std::string providerSignature(const std::string& secret, const std::string& body) {
    return crypto::base64url(crypto::hmacSha256(secret, body));
}

// Every route is public, and bodies are limited to 64 KiB. The notification route uses the page
// options because its path holds no checkout id.
void registerOnlinePaymentRoutes(http::Router& r) {
    const auto anyone = http::publicAccess();
    const http::RouteOptions page{.idempotent = false, .bodyLimit = 64 * 1024};
    // The checkout id is what lets a browser see or decide a payment: logged as the route's pattern.
    const http::RouteOptions checkout{.idempotent = false, .bodyLimit = 64 * 1024, .secretPath = true};
    r.get("/paiement-scolarite/{schoolId}", anyone, showPaymentPage, page);
    r.post("/paiement-scolarite/{schoolId}/paiement", anyone, startPayment, page);
    r.get("/paiement-scolarite/{schoolId}/retour/{checkout}", anyone, showReturn, checkout);
    r.post("/api/webhooks/payments/{provider}", anyone, paymentNotification, page);
    r.get("/demo-paiement/{checkout}", anyone, showDemoCheckout, checkout);
    r.post("/demo-paiement/{checkout}", anyone, decideDemoCheckout, checkout);
}

}  // namespace norbela::enrolment
