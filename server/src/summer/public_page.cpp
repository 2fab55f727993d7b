// The public summer-course registration page (/inscription-vacances/{schoolId}), the online payment of
// a registration through the school's payment providers, their signed notifications
// (POST /api/webhooks/summer-payments/{provider}) and the stand-in provider's checkout.
//
// A parent registers a child in one of the period's classes, then may pay online: a `pending` payment
// of at most what remains, with a checkout id for the provider. Only the provider's notification,
// signed with the provider's secret stored in the school's settings, turns it `completed` or `failed`;
// it is applied once per provider transaction, and never above what remains when it lands (else it
// fails). The browser is never trusted with an amount or a state; a registration is reached again
// only through its random payment token.
#include <algorithm>

#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/http_post.hpp"
#include "common/log.hpp"
#include "common/money.hpp"
#include "core/schools.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/online_payments.hpp"
#include "http/html.hpp"
#include "http/public_form.hpp"
#include "http/uploads.hpp"
#include "summer/internal.hpp"
#include "summer/registrations.hpp"

namespace norbela::summer {
namespace {

// Shown at the foot of every public page through message and formPage.
constexpr const char* kFooter = "Inscription en ligne propulsée par Norbela";
constexpr const char* kSubtitle = "Inscription aux cours de vacances";
// Shown, HTML-escaped, whenever opening finds no period to offer.
constexpr const char* kClosed = "Les inscriptions aux cours de vacances ne sont pas ouvertes pour le moment dans cet établissement.";

// Used to resolve the school of the path and to get its name for page titles.
constexpr const char* kSchool = "SELECT id, name FROM schools WHERE id = $1";
// The price shown per class is the course fee plus the class registration fee, falling back to the
// period default, with any missing part counted as 0: a fee of 20000, no class registration fee
// and a default of 5000 give 25000.
constexpr const char* kEntries =
    "SELECT sc.id, c.full_name, COALESCE(sc.fee, 0) + COALESCE(sc.registration_fee, p.default_registration_fee, 0) "
    "FROM summer_course_classrooms sc JOIN classrooms c ON c.id = sc.classroom_id "
    "JOIN summer_course_periods p ON p.id = sc.period_id WHERE sc.period_id = $1 ORDER BY c.full_name, sc.id";
// Finds a payment by its checkout id; column 3 is the method, matched against the provider, 5 the
// amount, 6 the status, 4 the provider transaction and 7 the reference.
constexpr const char* kByCheckout =
    "SELECT p.id, p.school_id, p.registration_id, p.method, p.transaction_id, p.amount, p.status, p.reference "
    "FROM summer_course_payments p WHERE p.checkout = $1";
// The status condition makes this a one-time change: once a payment has left pending, a second run
// touches no row and paymentNotification sees a count other than 1. local_day is replaced only
// when a day is given.
constexpr const char* kSettle =
    "UPDATE summer_course_payments SET status = $2, transaction_id = $3, external_reference = $3, paid_at = $4, "
    "updated_at = $5, local_day = COALESCE(CAST($6 AS TEXT), local_day) WHERE id = $1 AND status = 'pending'";

// What the public form needs: the school, and a period only when registration is open and the
// period has at least one class.
struct Opening {
    std::int64_t schoolId = 0;
    std::string schoolName;
    std::optional<Period> period;
    // Entry ids are held as strings so submit can compare them directly with the posted form
    // value.
    std::vector<std::tuple<std::string, std::string, std::int64_t>> classes;  // entry id, name, fees
};

// Accepts only 1 to 18 digits, so std::stoll cannot overflow or throw; an empty, longer or
// non-numeric id gives nullopt.
std::optional<std::int64_t> schoolIdOf(http::Context& ctx) {
    const auto& p = ctx.param("schoolId");
    if (p.empty() || p.size() > 18 || p.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(p);
}

// The period of the year in progress while it has not ended on the school's clock, with its classes.
Opening opening(http::Context& ctx) {
    // An unknown school is a 404; a missing current year or period returns the school with no
    // period, which the pages show as closed.
    auto id = schoolIdOf(ctx);
    auto s = id ? ctx.db.one(kSchool, {*id}) : std::nullopt;
    if (!s) throw notFound("Établissement introuvable.");
    Opening o{s->integer(0), s->text(1), std::nullopt, {}};
    auto year = core::currentAcademicYear(ctx.db);
    if (!year) return o;
    auto p = periodOfYear(ctx.db, o.schoolId, std::stoll(std::string(year->at("id").as_string())));
    // Only the end date is compared with the school's today, so a period that has not started yet
    // is already open for registration.
    if (!p || core::schoolToday(ctx.db, o.schoolId, ctx.now) > p->endDate) return o;
    for (const auto& r : ctx.db.query(kEntries, {p->id}).rows) o.classes.emplace_back(std::to_string(r.integer(0)), r.text(1), r.integer(2));
    // A period without any class stays unset, which the pages treat as closed.
    if (!o.classes.empty()) o.period = p;
    return o;
}

// Every message page carries the same subtitle and footer; cls defaults to a notice.
http::Response message(int status, const std::string& heading, const std::string& title, const std::string& text,
                       const char* cls = "notice") {
    return html::messagePage(status, heading, kSubtitle, title, text, kFooter, cls);
}

// Requires o.period to be set, since its dates are read; v refills the fields after a refused
// submission.
std::string registrationForm(const Opening& o, const html::FormFields& v, const std::string& error) {
    std::string inner;
    if (!error.empty()) inner += "<div class=\"error\" role=\"alert\">" + html::escape(error) + "</div>";
    inner += "<p class=\"help\">Cours de vacances du " + html::escape(enrolment::displayDate(o.period->startDate)) + " au " +
             html::escape(enrolment::displayDate(o.period->endDate)) + ".</p>";
    inner += "<form method=\"post\" enctype=\"multipart/form-data\" action=\"/inscription-vacances/" +
             std::to_string(o.schoolId) + "\"><h2>Informations de l'élève</h2><div class=\"grid\">";
    inner += html::formInput(v, "lastname", "Nom", "text", true, "maxlength=\"80\" autocomplete=\"off\"");
    inner += html::formInput(v, "firstname", "Prénom", "text", true, "maxlength=\"80\" autocomplete=\"off\"");
    inner += html::formInput(v, "birthDate", "Date de naissance", "date", false);
    inner += "</div>";
    std::vector<std::pair<std::string, std::string>> classes;
    // Each class option is labelled with its total price from kEntries, and its value is the entry
    // id.
    for (const auto& [id, name, fees] : o.classes) classes.emplace_back(id, name + " — " + money::fcfa(fees));
    inner += html::formSelect(v, "summerClassroomId", "Classe", true, classes);
    inner += "<h2>Informations du parent</h2><div class=\"grid\">";
    inner += html::formInput(v, "parentLastname", "Nom", "text", true, "maxlength=\"80\" autocomplete=\"family-name\"");
    inner += html::formInput(v, "parentFirstname", "Prénom", "text", true, "maxlength=\"80\" autocomplete=\"given-name\"");
    inner += html::formInput(v, "parentPhone", "Téléphone", "tel", true, "maxlength=\"30\" autocomplete=\"tel\"",
                             "Au moins 8 chiffres");
    inner += html::formInput(v, "parentEmail", "Email", "email", false, "maxlength=\"200\" autocomplete=\"email\"");
    inner += "</div><button type=\"submit\">Inscrire mon enfant</button></form>";
    return html::formPage("Cours de vacances - " + o.schoolName, o.schoolName, kSubtitle, inner, kFooter);
}

// The registration's figures and, while something remains, the online payment form.
std::string paymentPart(store::Connection& db, const Registration& reg, const std::string& token, const std::string& error) {
    // The remaining amount is clamped at 0 for display and for the form's maximum.
    auto b = balanceOf(db, reg);
    auto remaining = std::max<std::int64_t>(0, b.remaining);
    std::string inner;
    if (!error.empty()) inner += "<div class=\"error\" role=\"alert\">" + html::escape(error) + "</div>";
    inner += "<table><tr><td>Référence</td><td id=\"reference\">" + html::escape(reg.reference) + "</td></tr><tr><td>Élève</td><td>" +
             html::escape(reg.lastname + " " + reg.firstname) + "</td></tr><tr><td>Classe</td><td>" +
             html::escape(reg.classroomName) + "</td></tr><tr><td>Frais</td><td>" + html::escape(money::fcfa(b.fees)) +
             "</td></tr><tr><td>Déjà payé</td><td>" + html::escape(money::fcfa(b.totalPaid)) +
             "</td></tr><tr><td>Reste à payer</td><td id=\"reste\">" + html::escape(money::fcfa(remaining)) + "</td></tr></table>";
    auto providers = enrolment::onlineProviders(db, reg.schoolId);
    // Cases in order: cancelled registration, nothing due, no online provider, and only then the
    // payment form.
    if (reg.status != "active") {
        inner += "<div class=\"notice\">Cette inscription est annulée.</div>";
    } else if (b.fees <= 0 || remaining == 0) {
        inner += "<div class=\"success\">Aucun montant ne reste à payer pour cette inscription.</div>";
    } else if (providers.empty()) {
        inner += "<div class=\"notice\">Le paiement en ligne n'est pas proposé par cet établissement : réglez les frais à la caisse.</div>";
    } else {
        // The amount field is prefilled with the whole remaining amount.
        html::FormFields v{{"montant", std::to_string(remaining)}};
        std::vector<std::pair<std::string, std::string>> options;
        for (const auto& p : providers) options.emplace_back(p.code, p.label);
        inner += "<form method=\"post\" enctype=\"multipart/form-data\" action=\"/inscription-vacances/" +
                 std::to_string(reg.schoolId) + "/paiement\"><input type=\"hidden\" name=\"jeton\" value=\"" +
                 html::escape(token) + "\"><h2>Paiement en ligne</h2>";
        // The min and max attributes only guide the browser; startPayment checks the amount again
        // against the balance.
        inner += html::formInput(v, "montant", "Montant à payer (FCFA)", "number", true,
                                 ("min=\"1\" max=\"" + std::to_string(remaining) + "\"").c_str());
        inner += html::formInput(v, "payeur", "Nom du payeur", "text", true, "maxlength=\"120\"");
        inner += html::formSelect(v, "fournisseur", "Moyen de paiement", true, options);
        inner += "<button type=\"submit\">Payer en ligne</button></form>";
    }
    return inner;
}

http::Response showForm(http::Context& ctx) {
    try {
        auto o = opening(ctx);
        // A closed period still answers 200 with the closed notice, while the POST route answers
        // 403.
        if (!o.period) return message(200, o.schoolName, "Cours de vacances", html::escape(kClosed));
        return html::formAnswer(200, registrationForm(o, {}, ""));
    } catch (const ApiError& e) {
        // Errors from opening, such as an unknown school, come back as an HTML page with their own
        // status.
        return message(e.status(), "Norbela", "Cours de vacances", html::escape(e.what()), "error");
    }
}

// Parses the multipart body and keeps only the text fields.
html::FormFields submittedFields(http::Context& ctx) { return html::splitSubmittedForm(uploads::parseMultipart(ctx.req)).fields; }

http::Response submit(http::Context& ctx) {
    Opening o;
    try {
        o = opening(ctx);
    } catch (const ApiError& e) {
        return message(e.status(), "Norbela", "Cours de vacances", html::escape(e.what()), "error");
    }
    // No period means registration is closed, so nothing from the body is read.
    if (!o.period) return message(403, o.schoolName, "Cours de vacances", html::escape(kClosed));
    html::FormFields fields;
    NewRegistration n;
    try {
        fields = submittedFields(ctx);
        // The chosen class must be one of the entries offered now; this also keeps std::stoll
        // below safe, since each offered id came from std::to_string.
        auto chosen = fields.count("summerClassroomId") ? fields.at("summerClassroomId") : std::string();
        if (std::none_of(o.classes.begin(), o.classes.end(), [&](const auto& c) { return std::get<0>(c) == chosen; }))
            throw unprocessable("Veuillez choisir une classe proposée pour les cours de vacances.");
        n = readIdentity(ctx.db, fields, *o.period, kOnlineSource);
        n.summerClassroomId = std::stoll(chosen);
    } catch (const ApiError& e) {
        // A 409 is kept; any other error from parsing or readIdentity answers 422, with the form
        // refilled from the fields read so far, empty if parsing itself failed.
        return html::formAnswer(e.status() == 409 ? 409 : 422, registrationForm(o, fields, e.what()));
    }
    // The insert runs outside the try, so its errors are not turned into a refilled form.
    auto created = insertRegistration(ctx.db, n, ctx.now);
    // Reloaded to get the full registration that paymentPart reads.
    auto reg = *findRegistration(ctx.db, created.id);
    std::string inner = "<div class=\"success\"><strong>Inscription enregistrée.</strong> Conservez la référence " +
                        html::escape(created.reference) + ".</div>" + paymentPart(ctx.db, reg, created.payToken, "");
    // The payment link carries the registration's payment token, which is the only way back to the
    // registration later.
    inner += "<p><a href=\"/inscription-vacances/" + std::to_string(o.schoolId) + "/paiement/" + html::escape(created.payToken) +
             "\">Lien de paiement de cette inscription</a> (à conserver pour payer plus tard).</p>";
    return html::formAnswer(201, html::formPage("Cours de vacances - " + o.schoolName, o.schoolName, kSubtitle, inner, kFooter));
}

// The token is looked up within the school named in the path, so a token used under another
// school's id finds nothing.
http::Response showPayment(http::Context& ctx) {
    auto id = schoolIdOf(ctx);
    auto reg = id ? registrationByToken(ctx.db, *id, ctx.param("token")) : std::nullopt;
    if (!reg) return message(404, "Norbela", "Cours de vacances", "Inscription introuvable.", "error");
    auto school = ctx.db.one(kSchool, {reg->schoolId});
    return html::formAnswer(200, html::formPage("Cours de vacances - " + school->text(1), school->text(1), kSubtitle,
                                                paymentPart(ctx.db, *reg, ctx.param("token"), ""), kFooter));
}

// A 303 makes the browser follow with a GET; no-store keeps the redirect out of caches.
http::Response redirect(const std::string& to) {
    http::Response r;
    r.status = 303;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "Redirection : " + to;
    r.set("Location", to);
    r.set("Cache-Control", "no-store");
    return r;
}

// The registration is found again by the hidden token field; every refusal after that redraws the
// payment part with the error, answering 422.
http::Response startPayment(http::Context& ctx) {
    auto id = schoolIdOf(ctx);
    auto school = id ? ctx.db.one(kSchool, {*id}) : std::nullopt;
    if (!school) return message(404, "Norbela", "Cours de vacances", "Établissement introuvable.", "error");
    html::FormFields f;
    try {
        f = submittedFields(ctx);
    } catch (const ApiError& e) {
        return message(400, school->text(1), "Cours de vacances", html::escape(e.what()), "error");
    }
    auto field = [&](const char* name) { return f.count(name) ? f.at(name) : std::string(); };
    auto token = field("jeton");
    // The registration stays locked while its balance is read and the pending payment recorded.
    auto reg = registrationByToken(ctx.db, *id, token, /*forUpdate=*/true);
    // Token missing or unknown for this school: 404.
    if (!reg) return message(404, school->text(1), "Cours de vacances", "Inscription introuvable.", "error");
    // Redraws the payment part with its current figures and the reason for refusal.
    auto refuse = [&](const std::string& why) {
        return html::formAnswer(422, html::formPage("Cours de vacances - " + school->text(1), school->text(1), kSubtitle,
                                                    paymentPart(ctx.db, *reg, token, why), kFooter));
    };
    if (reg->status != "active") return refuse("Cette inscription est annulée.");
    auto provider = field("fournisseur");
    // The provider must be one the school currently offers; a code set by the browser outside that
    // list is refused.
    auto providers = enrolment::onlineProviders(ctx.db, *id);
    if (std::none_of(providers.begin(), providers.end(), [&](const auto& p) { return p.code == provider; }))
        return refuse("Ce moyen de paiement n'est pas proposé par l'établissement.");
    auto text = field("montant");
    // Digits only, at most 10 of them, so std::stoll cannot throw; "0" passes this test and is
    // refused just below.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return refuse("Montant invalide.");
    auto amount = std::stoll(text);
    auto balance = balanceOf(ctx.db, *reg);
    if (amount < 1) return refuse("Le montant doit être supérieur à 0.");
    // Refused when nothing is due or the amount exceeds what remains, with the remainder shown
    // clamped at 0.
    if (balance.fees <= 0 || amount > balance.remaining)
        return refuse("Le montant dépasse le reste à payer (" + money::fcfa(std::max<std::int64_t>(0, balance.remaining)) + ").");
    auto payer = field("payeur");
    // The payer's name is required and limited to 120 characters.
    if (payer.empty() || payer.size() > 120) return refuse("Indiquez le nom du payeur (120 caractères au plus).");
    // The checkout id names the payment in the return page, the demo checkout and the provider
    // notification.
    auto checkout = crypto::randomToken(24);
    // Recorded as pending with the checkout id; no transaction id is known yet, so none is stored.
    auto recorded = recordPayment(ctx.db, *reg, amount, provider, "pending", payer, std::nullopt, std::nullopt, checkout, ctx.now);
    // Only the demo provider has a checkout page on this server.
    if (provider == "demo") return redirect("/demo-paiement-vacances/" + checkout);
    // The other providers' checkout pages are reached through their own services: the payment stays
    // pending until they notify it.
    return message(200, school->text(1), "Cours de vacances",
                   "Votre paiement " + html::escape(recorded.reference) + " est enregistré en attente de confirmation par le prestataire.");
}

// The checkout must belong to the school in the path; otherwise, as for an unknown checkout or
// school id, the page is 404.
http::Response showReturn(http::Context& ctx) {
    auto id = schoolIdOf(ctx);
    auto o = ctx.db.one(kByCheckout, {ctx.param("checkout")});
    if (!id || !o || o->integer(1) != *id) return message(404, "Norbela", "Cours de vacances", "Ce paiement est introuvable.", "error");
    auto school = ctx.db.one(kSchool, {*id});
    auto status = o->text(6);
    std::string body, head;
    if (status == "completed") {
        body = "<div class=\"success\" id=\"statut\">Paiement confirmé : " + html::escape(money::fcfa(o->integer(5))) + " (reçu " +
               html::escape(o->text(7)) + "). Merci.</div>";
    } else if (status == "failed") {
        body = "<div class=\"error\" id=\"statut\">Le paiement n'a pas abouti. Aucun montant n'a été enregistré.</div>";
    } else {
        // While pending, the page reloads every 2 seconds until the notification has settled the
        // payment.
        head = "<meta http-equiv=\"refresh\" content=\"2\">";
        body = "<div class=\"notice\" id=\"statut\">Paiement en attente de confirmation par le prestataire…</div>";
    }
    return html::formAnswer(200, html::formPage("Cours de vacances - " + school->text(1), school->text(1), kSubtitle, body,
                                                kFooter, head));
}

// ---------------------------------------------------------------------------------------------
// Notifications of the providers.

http::Response paymentNotification(http::Context& ctx) {
    // Checks run in order: payment found by checkout and made with this provider, valid signature,
    // transaction id, known status, matching amount, then the replay rule and the balance.
    auto provider = ctx.param("provider");
    const auto& b = ctx.body();
    auto checkout = json::optString(b, "checkout").value_or("");
    auto transaction = json::optString(b, "transactionId").value_or("");
    auto status = json::optString(b, "status").value_or("");
    auto o = checkout.empty() ? std::nullopt : ctx.db.one(kByCheckout, {checkout});
    // A provider that differs from the payment's method gets the same 404 as an unknown checkout.
    if (!o || o->text(3) != provider) throw notFound("Paiement introuvable.");
    // The secret is read from the settings of the school that owns the payment, for this provider.
    auto secret = enrolment::providerSecret(ctx.db, ctx.services.jwtKey, o->integer(1), provider);
    auto sent = std::string(ctx.req.header("x-norbela-signature"));
    // The signature is computed over the raw body and compared in constant time; a missing secret
    // or header is refused the same way.
    if (!secret || sent.empty() || !crypto::equalConstantTime(sent, enrolment::providerSignature(*secret, ctx.req.body)))
        throw badRequest("Signature invalide.");
    // The transaction id is required and limited to 120 characters.
    if (transaction.empty() || transaction.size() > 120) throw unprocessable("Identifiant de transaction manquant.", "transactionId");
    // Only the final states completed and failed are accepted.
    if (status != "completed" && status != "failed") throw unprocessable("Statut de paiement inconnu.", "status");
    auto amount = json::optInteger(b, "amount");
    // The amount must equal the recorded amount exactly; a partial or larger amount is refused.
    if (!amount || *amount != o->integer(5)) throw unprocessable("Le montant ne correspond pas au paiement.", "amount");
    // Applied once: the notification already applied answers the state it left.
    if (o->text(6) != "pending") {
        // A repeat of the same transaction gets the stored status back with 200, while another
        // transaction on a settled payment is a 409.
        if (!o->isNull(4) && o->text(4) == transaction)
            return http::ok(json::object{{"status", o->text(6)}, {"reference", o->text(7)}});
        throw conflict("Ce paiement a déjà été traité.");
    }
    // The registration is locked before its balance is read, so concurrent payments on it do not
    // see the same remainder.
    auto reg = findRegistration(ctx.db, o->integer(2), /*forUpdate=*/true);
    auto balance = balanceOf(ctx.db, *reg);
    // Never above what remains when it lands (a desk payment may have come first).
    if (status == "completed" && (balance.fees <= 0 || *amount > balance.remaining)) {
        // A completed notification that no longer fits the remainder is logged and stored as
        // failed instead.
        log::info("paiement de cours de vacances " + o->text(7) + " refusé : montant au-dessus du reste à payer");
        status = "failed";
    }
    // paid_at and the local day are set only when completed; a row count other than 1 means
    // another request settled the payment first.
    if (ctx.db.exec(kSettle, {o->integer(0), status, transaction,
                              status == "completed" ? store::Param{ctx.now} : store::Param{nullptr}, ctx.now,
                              // Money received that day: the books file it under the day it completed.
                              status == "completed" ? store::Param{paymentDay(ctx.db, o->integer(1), ctx.now)}
                                                    : store::Param{nullptr}}) != 1)
        throw conflict("Ce paiement a déjà été traité.");
    // The answer gives the status actually stored, which may be failed after a downgrade.
    return http::ok(json::object{{"status", status}, {"reference", o->text(7)}});
}

// ---------------------------------------------------------------------------------------------
// The stand-in provider: confirms or refuses, notifies this server like a real provider (signed with
// the school's secret) after its commit, and sends the browser back.

http::Response showDemoCheckout(http::Context& ctx) {
    // Offered only while demo payments are enabled and only for payments made with the demo
    // method; otherwise 404.
    auto o = enrolment::demoPaymentsOffered() ? ctx.db.one(kByCheckout, {ctx.param("checkout")}) : std::nullopt;
    if (!o || o->text(3) != "demo") return message(404, "Norbela", "Paiement de démonstration", "Ce paiement est introuvable.", "error");
    std::string body = "<div class=\"notice\">Prestataire de démonstration : aucun paiement réel n'est effectué.</div>"
                       "<table><tr><td>Montant</td><td>" + html::escape(money::fcfa(o->integer(5))) +
                       "</td></tr><tr><td>Référence</td><td>" + html::escape(o->text(7)) + "</td></tr></table>";
    // The confirm and refuse buttons appear only while the payment is pending.
    if (o->text(6) == "pending")
        body += "<form method=\"post\"><input type=\"hidden\" name=\"decision\" value=\"completed\">"
                "<button type=\"submit\">Confirmer le paiement</button></form>"
                "<form method=\"post\"><input type=\"hidden\" name=\"decision\" value=\"failed\">"
                "<button type=\"submit\">Refuser le paiement</button></form>";
    return html::formAnswer(200, html::formPage("Paiement de démonstration", "Paiement de démonstration", "Norbela — test", body, kFooter));
}

// Decides a demo payment and has it settled through the same signed notification a real provider
// would send.
http::Response decideDemoCheckout(http::Context& ctx) {
    auto checkout = ctx.param("checkout");
    auto o = enrolment::demoPaymentsOffered() ? ctx.db.one(kByCheckout, {checkout}) : std::nullopt;
    if (!o || o->text(3) != "demo") throw notFound("Paiement introuvable.");
    // Anything other than decision=completed in the raw body counts as a refusal.
    auto decision = ctx.req.body.find("decision=completed") != std::string::npos ? "completed" : "failed";
    auto secret = enrolment::providerSecret(ctx.db, ctx.services.jwtKey, o->integer(1), "demo");
    auto back = "/inscription-vacances/" + std::to_string(o->integer(1)) + "/retour/" + checkout;
    // With no secret, or a payment already settled, nothing is sent and the browser just goes back
    // to the return page.
    if (!secret || o->text(6) != "pending") return redirect(back);
    // The transaction id is random for each decision, so each demo notification carries its own
    // transaction id.
    auto body = json::serialize(json::object{{"checkout", checkout},
                                             {"transactionId", "DEMO-" + crypto::randomHex(8)},
                                             {"status", decision},
                                             {"amount", o->integer(5)}});
    auto signature = enrolment::providerSignature(*secret, body);
    // The notification is posted to this server's own listen address over plain HTTP.
    auto url = "http://" + ctx.services.settings.listen + "/api/webhooks/summer-payments/demo";
    // Sent only after the current transaction commits, with a timeout of 10; a non-200 answer is
    // only logged.
    ctx.afterCommit([url, body, signature] {
        auto status = httppost::postJson(url, body, {{"X-Norbela-Signature", signature}}, 10);
        if (status != 200) log::info("notification du paiement de démonstration : réponse " + std::to_string(status));
    });
    return redirect(back);
}

}  // namespace

// Every route here is public: the notification route is guarded by its signature, and the payment
// pages by the token or checkout id in their path.
void registerPublicRoutes(http::Router& r) {
    const auto anyone = http::publicAccess();
    // Body size is capped at 64 KiB on every public route.
    const http::RouteOptions page{.idempotent = false, .bodyLimit = 64 * 1024};
    // The payment token and the checkout id give access to a registration or a payment: logged as patterns.
    const http::RouteOptions secret{.idempotent = false, .bodyLimit = 64 * 1024, .secretPath = true};
    r.get("/inscription-vacances/{schoolId}", anyone, showForm, page);
    r.post("/inscription-vacances/{schoolId}", anyone, submit, page);
    r.get("/inscription-vacances/{schoolId}/paiement/{token}", anyone, showPayment, secret);
    r.post("/inscription-vacances/{schoolId}/paiement", anyone, startPayment, page);
    r.get("/inscription-vacances/{schoolId}/retour/{checkout}", anyone, showReturn, secret);
    // Uses the page options, so its path is logged as is; only the provider name appears in it.
    r.post("/api/webhooks/summer-payments/{provider}", anyone, paymentNotification, page);
    r.get("/demo-paiement-vacances/{checkout}", anyone, showDemoCheckout, secret);
    r.post("/demo-paiement-vacances/{checkout}", anyone, decideDemoCheckout, secret);
}

}  // namespace norbela::summer
