// Standardised electronic invoices of a teacher: his settings for the national platform (the access
// token sealed, never answered), the options of an invoice, and the generation of the invoice of one
// of his pay lines through the platform. The platform is chosen by NORBELA_EINVOICING_PLATFORM;
// "local" (the default) is a stand-in that makes the invoice document itself, for tests and
// demonstrations.
#include <cstdlib>
#include <filesystem>

#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/money.hpp"
#include "common/sealed.hpp"
#include "docs/pdf.hpp"
#include "http/uploads.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"

namespace norbela::payroll {
namespace {

// One row per user; load treats a missing row as disabled settings with nothing filled in.
constexpr const char* kSettings =
    "SELECT e.enabled, e.token_sealed, e.rccm, e.nim, e.billing_address, e.billing_quartier, e.billing_domicile, "
    "e.billing_ville FROM teacher_einvoicing_settings e WHERE e.user_id = $1";
constexpr const char* kProfile = "SELECT ifu, ifu_is_commercial FROM teacher_profiles WHERE user_id = $1";
// A caller counts as a teacher if any active membership in any school holds ROLE_TEACHER.
constexpr const char* kIsTeacher =
    "SELECT 1 FROM memberships m JOIN membership_roles r ON r.membership_id = m.id WHERE m.user_id = $1 "
    "AND m.status = 'active' AND r.role = 'ROLE_TEACHER'";
// A NULL $3 keeps the stored sealed token through COALESCE, so a save without a new token does not
// erase it. Every other column is overwritten, so an omitted field is cleared.
constexpr const char* kUpsert =
    "INSERT INTO teacher_einvoicing_settings (user_id, enabled, token_sealed, rccm, nim, billing_address, "
    "billing_quartier, billing_domicile, billing_ville, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
    "ON CONFLICT (user_id) DO UPDATE SET enabled = $2, token_sealed = COALESCE($3, teacher_einvoicing_settings.token_sealed), "
    "rccm = $4, nim = $5, billing_address = $6, billing_quartier = $7, billing_domicile = $8, billing_ville = $9, "
    "updated_at = $10";
constexpr const char* kProfileExists = "SELECT 1 FROM teacher_profiles WHERE user_id = $1";
// Sets the IFU only while none is stored, matching the write-once rule in saveSettings.
constexpr const char* kSetIfu = "UPDATE teacher_profiles SET ifu = $2, updated_at = $3 WHERE user_id = $1 AND ifu IS NULL";
constexpr const char* kInsertProfile =
    "INSERT INTO teacher_profiles (user_id, ifu, updated_at) VALUES ($1, $2, $3)";
// generateInvoice reads columns by index. Column 11, summer_period_id, tells a summer line from a
// monthly one, and 12 and 13 are the summer period's dates, null for a monthly line through the
// LEFT JOIN.
constexpr const char* kLine =
    "SELECT l.id, s.status, l.invoice_status, l.invoice_generated, m.user_id, s.school_id, sc.name, s.year, s.month, "
    "u.firstname, u.lastname, s.summer_period_id, p.start_date, p.end_date FROM payroll_lines l "
    "JOIN payroll_statements s ON s.id = l.statement_id "
    "JOIN memberships m ON m.id = l.membership_id JOIN users u ON u.id = m.user_id JOIN schools sc ON sc.id = s.school_id "
    "LEFT JOIN summer_course_periods p ON p.id = s.summer_period_id WHERE l.id = $1";
// Repeats generateInvoice's checks inside the write. If two generations for one line run at once,
// only one records its file, and the other updates 0 rows.
constexpr const char* kSetInvoice =
    "UPDATE payroll_lines SET invoice_file = $2, invoice_status = 'pending', invoice_rejection_reason = NULL, "
    "invoice_generated = 1 WHERE id = $1 AND invoice_generated = 0 "
    "AND (invoice_status IS NULL OR invoice_status = 'rejected')";

struct TaxGroup {
    const char* letter;
    int rate;
};
// Rates are percentages, applied in localPlatform. invoiceOptions publishes this table, and
// generateInvoice accepts only its letters.
constexpr TaxGroup kTaxGroups[] = {{"A", 0}, {"B", 18}, {"C", 0}, {"D", 18}, {"E", 0}, {"F", 0}};
struct PaymentType {
    const char* type;
    const char* description;
};
// type is what a request sends and is checked against; description is the text offered to the
// client.
constexpr PaymentType kPaymentTypes[] = {{"ESPECES", "ESPECES"}, {"VIREMENT", "VIREMENT"}, {"MOBILEMONEY", "MOBILE MONEY"}};

// Merges the settings row and the profile row of one user; fields stay nullopt where a row or a
// column is missing.
struct TeacherSettings {
    bool enabled = false;
    std::optional<std::string> token, rccm, nim, address, quartier, domicile, ville, ifu;
    std::optional<bool> ifuIsCommercial;
    // Enabled, a token, a 13-character IFU, a billing address and a town.
    bool ready() const {
        // The IFU is checked only for its length here; its digits are checked when saveSettings
        // stores it.
        return enabled && token && ifu && ifu->size() == 13 && address && !address->empty() && ville && !ville->empty();
    }
};

// Makes two reads; a missing profile row leaves ifu unset, so ready() is false.
TeacherSettings load(store::Connection& db, std::int64_t userId) {
    TeacherSettings t;
    if (auto r = db.one(kSettings, {userId})) {
        t.enabled = r->boolean(0);
        t.token = r->optText(1);
        t.rccm = r->optText(2);
        t.nim = r->optText(3);
        t.address = r->optText(4);
        t.quartier = r->optText(5);
        t.domicile = r->optText(6);
        t.ville = r->optText(7);
    }
    if (auto p = db.one(kProfile, {userId})) {
        t.ifu = p->optText(0);
        if (!p->isNull(1)) t.ifuIsCommercial = p->boolean(1);
    }
    return t;
}

// Only saveSettings calls this; reading the settings needs only a signed-in user.
void requireTeacher(http::Context& ctx) {
    if (!ctx.db.one(kIsTeacher, {ctx.userId()})) throw forbidden("Ces paramètres sont réservés aux enseignants.");
}

// The token itself is never sent back, only whether one is stored.
http::Response getSettings(http::Context& ctx) {
    auto t = load(ctx.db, ctx.userId());
    return http::ok(json::object{{"sygmefEnabled", t.enabled},
                                 {"hasToken", t.token.has_value()},
                                 {"ifu", json::textOrNull(t.ifu)},
                                 {"ifuIsCommercial", t.ifuIsCommercial ? json::value(*t.ifuIsCommercial) : json::value(nullptr)},
                                 {"rccm", json::textOrNull(t.rccm)},
                                 {"sygmefNim", json::textOrNull(t.nim)},
                                 {"billingAddress", json::textOrNull(t.address)},
                                 {"billingQuartier", json::textOrNull(t.quartier)},
                                 {"billingDomicile", json::textOrNull(t.domicile)},
                                 {"billingVille", json::textOrNull(t.ville)},
                                 {"isSygmefReady", t.ready()}});
}

// An empty string counts as absent. max is compared with std::string::size, a count of bytes.
std::optional<std::string> text(const json::object& b, const char* field, std::size_t max) {
    auto v = json::optString(b, field);
    if (!v || v->empty()) return std::nullopt;
    if (v->size() > max) throw unprocessable("Ce champ est trop long (" + std::to_string(max) + " caractères au plus).", field);
    return v;
}

http::Response saveSettings(http::Context& ctx) {
    requireTeacher(ctx);
    const auto& b = ctx.body();
    auto current = load(ctx.db, ctx.userId());
    // An absent sygmefEnabled saves false, so each save must send it again to stay enabled.
    auto enabled = json::optBool(b, "sygmefEnabled").value_or(false);
    auto token = text(b, "sygmefToken", 4000);
    // The IFU is written once, when none is stored; afterwards the field is ignored.
    if (auto ifu = text(b, "ifu", 13); ifu && !current.ifu) {
        // text caps the IFU at 13, so a longer value fails as too long before this check; a
        // 13-character value with a non-digit fails here.
        if (ifu->size() != 13 || ifu->find_first_not_of("0123456789") != std::string::npos)
            throw unprocessable("L'IFU compte 13 chiffres.", "ifu");
        // kSetIfu updates an existing profile; otherwise a profile row is created holding the IFU.
        if (ctx.db.one(kProfileExists, {ctx.userId()})) ctx.db.exec(kSetIfu, {ctx.userId(), *ifu, ctx.now});
        else ctx.db.exec(kInsertProfile, {ctx.userId(), *ifu, ctx.now});
    }
    // The token is sealed with the service's JWT key, and generateInvoice unseals it with the same
    // key.
    ctx.db.exec(kUpsert, {ctx.userId(), std::int64_t{enabled ? 1 : 0},
                          token ? store::Param{sealed::seal(ctx.services.jwtKey, *token)} : store::Param{nullptr},
                          store::optText(text(b, "rccm", 100)), store::optText(text(b, "sygmefNim", 100)),
                          store::optText(text(b, "billingAddress", 200)), store::optText(text(b, "billingQuartier", 200)),
                          store::optText(text(b, "billingDomicile", 200)), store::optText(text(b, "billingVille", 200)),
                          ctx.now});
    return http::ok(json::object{{"message", "Paramètres SYGMEF mis à jour"}});
}

// Takes no input and answers the fixed tax-group and payment tables.
http::Response invoiceOptions(http::Context&) {
    json::object groups;
    // The groups come out as an object keyed by letter, such as "B": 18.
    for (const auto& g : kTaxGroups) groups[g.letter] = g.rate;
    json::array types;
    for (const auto& p : kPaymentTypes) types.push_back(json::object{{"type", p.type}, {"description", p.description}});
    return http::ok(json::object{{"taxGroups", groups}, {"paymentTypes", types}});
}

// amount is the line's final amount, and rate is the percentage of taxGroup.
struct InvoiceRequest {
    std::string teacher, school, period, ifu, rccm, nim, address, taxGroup, paymentType;
    std::int64_t amount = 0;
    int rate = 0;
};

// The platform's answer: the invoice document (PDF) and its code.
struct PlatformInvoice {
    std::string pdf, code;
};

// Marks the built-in stand-in as not answering while it exists in the data folder: tests and
// demonstrations of an outage of the platform.
constexpr const char* kLocalPlatformDown = "einvoicing-local-down";

// The platform did not answer: nothing is written, and the same request (same idempotency key) can be
// sent again later, a 5xx answer being never kept for the key.
[[noreturn]] void platformDown() {
    // A 503 answer is never kept for the idempotency key, so the same request can be retried.
    throw ApiError(503, "La plateforme de facturation normalisée ne répond pas : réessayez dans quelques instants.");
}

// The built-in stand-in of the platform: it checks the token's presence only and makes the document.
PlatformInvoice localPlatform(const std::string& dataDir, const std::string& token, const InvoiceRequest& r) {
    // The error_code overload of exists does not throw; if the check fails, the marker counts as
    // absent.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(dataDir) / kLocalPlatformDown, ec)) platformDown();
    if (token.empty()) throw unprocessable("Le jeton SYGMEF est manquant.");
    PlatformInvoice out;
    // The code is also used in the stored file's name.
    out.code = "LOCAL-" + crypto::randomHex(6);
    pdf::Document doc;
    doc.title("Facture normalisée");
    doc.paragraph("Code de la facture : " + out.code);
    doc.heading("Émetteur");
    doc.keyValue("Nom", r.teacher);
    doc.keyValue("IFU", r.ifu);
    if (!r.rccm.empty()) doc.keyValue("RCCM", r.rccm);
    doc.keyValue("Adresse", r.address);
    doc.heading("Client");
    doc.keyValue("Établissement", r.school);
    doc.heading("Prestation");
    // The tax is the amount times the percentage rate, passed with 100 to roundHalfUp; the total
    // adds the tax to the amount.
    auto tax = roundHalfUp(r.amount * r.rate, 100);
    doc.table({"Désignation", "Groupe de taxation", "Montant"},
              {{"Enseignement — " + r.period, r.taxGroup, money::francs(r.amount)}}, {0.6, 0.2, 0.2}, {false, false, true});
    doc.keyValue("Taxe (" + std::to_string(r.rate) + " %)", money::francs(tax));
    doc.keyValue("Total", money::francs(r.amount + tax));
    doc.keyValue("Moyen de paiement", r.paymentType);
    out.pdf = doc.finish();
    return out;
}

PlatformInvoice platformInvoice(const std::string& dataDir, const std::string& token, const InvoiceRequest& r) {
    // An unset or empty variable means "local"; any other name is answered with a 503 here.
    const char* chosen = std::getenv("NORBELA_EINVOICING_PLATFORM");
    std::string platform = chosen && *chosen ? chosen : "local";
    if (platform == "local") return localPlatform(dataDir, token, r);
    throw ApiError(503, "La plateforme de facturation normalisée n'est pas disponible sur ce serveur.");
}

// Monthly and summer lines each have their own path; the invoice names the month or the summer period.
http::Response generateInvoice(http::Context& ctx, bool summer) {
    auto line = ctx.db.one(kLine, {ctx.idParam("id")});
    // A monthly route given a summer line, or the reverse, answers 404 as if the line did not
    // exist.
    if (!line || line->isNull(11) == summer) throw notFound("Ligne d'état de salaire introuvable.");
    // Only the line's own teacher may generate, and only while holding a teacher role in the
    // line's school.
    if (line->integer(4) != ctx.userId()) throw forbidden("Cette ligne de salaire ne vous concerne pas.");
    access::requireSchoolRoles(ctx, line->integer(5), access::TeacherRoles);
    auto status = line->text(1);
    if (status != "validated" && status != "in_progress") throw conflict("Cet état de salaire n'attend pas de facture.");
    // A line that has had a generated invoice can never generate again, even if that invoice is
    // later rejected. A line with any other invoice that was not rejected is refused as well.
    if (line->boolean(3)) throw conflict("Une facture normalisée a déjà été générée pour cette ligne.");
    if (!line->isNull(2) && line->text(2) != "rejected") throw conflict("Une facture a déjà été envoyée pour cette ligne.");
    const auto& b = ctx.body();
    InvoiceRequest r;
    // When the field is not given, tax group E (rate 0) and cash payment are used.
    r.taxGroup = json::optString(b, "taxGroup").value_or("E");
    r.paymentType = json::optString(b, "paymentType").value_or("ESPECES");
    bool known = false;
    for (const auto& g : kTaxGroups)
        if (r.taxGroup == g.letter) {
            known = true;
            r.rate = g.rate;
        }
    if (!known) throw unprocessable("Groupe de taxation inconnu : A à F.", "taxGroup");
    known = false;
    for (const auto& p : kPaymentTypes) known = known || r.paymentType == p.type;
    if (!known) throw unprocessable("Moyen de paiement inconnu.", "paymentType");
    auto t = load(ctx.db, ctx.userId());
    // The request is validated before the settings are read, so a bad tax group is reported even
    // when the settings are incomplete.
    if (!t.ready()) throw unprocessable("Vos paramètres SYGMEF sont incomplets : complétez-les dans votre profil.");
    auto token = sealed::unseal(ctx.services.jwtKey, *t.token);
    // When unseal gives nothing back, the teacher is asked to save the token again.
    if (!token) throw unprocessable("Votre jeton SYGMEF n'est plus lisible : enregistrez-le à nouveau dans votre profil.");
    auto money = lineMoney(ctx.db, line->integer(0));
    r.teacher = json::trim(line->text(9) + " " + line->text(10));
    r.school = line->text(6);
    // A summer line is labelled from its period's dates, and a monthly line from the year and
    // month columns 7 and 8.
    r.period = summer ? summerPeriodLabel(line->text(12), line->text(13))
                      : monthLabel(static_cast<int>(line->integer(7)), static_cast<int>(line->integer(8)));
    r.ifu = *t.ifu;
    r.rccm = t.rccm.value_or("");
    r.nim = t.nim.value_or("");
    // Joins the address, the optional quartier and the town with commas; the domicile is not
    // printed.
    r.address = *t.address + (t.quartier ? ", " + *t.quartier : "") + ", " + *t.ville;
    r.amount = money.finalAmount;
    // If the platform throws, including the 503 of an outage, the file is not stored and the line
    // is not changed.
    auto invoice = platformInvoice(ctx.services.settings.dataDir, *token, r);
    uploads::Part part{"invoice", "facture-" + invoice.code + ".pdf", "application/pdf", invoice.pdf};
    // The file is stored under the line's school in the "payroll" area.
    auto stored = uploads::store(ctx, part, line->integer(5), "payroll");
    // If a concurrent generation wrote first, this update changes 0 rows and this request gets a
    // 409.
    if (ctx.db.exec(kSetInvoice, {line->integer(0), stored.name}) == 0)
        throw conflict("Une facture a déjà été envoyée pour cette ligne.");
    return http::ok(json::object{{"message", "Facture normalisée " + invoice.code + " générée avec succès."},
                                 {"invoiceFile", stored.name}});
}

}  // namespace

void registerEinvoicingRoutes(http::Router& r) {
    // The three settings routes act only on the caller's own data, so being signed in is enough to
    // pass the guard.
    const auto own = http::signedIn("the caller's own e-invoicing settings");
    r.get("/api/teacher/sygmef-settings", own, getSettings);
    r.patch("/api/teacher/sygmef-settings", own, saveSettings);
    r.get("/api/teacher/sygmef-invoice-options", own, invoiceOptions);
    r.post("/api/payroll-statement-lines/{id}/invoice/generate",
           http::fusedRoles(access::TeacherRoles, "the line's own teacher, in the line's school"),
           [](http::Context& c) { return generateInvoice(c, false); });
}

// The summer route shares generateInvoice with summer = true, so it accepts only lines that have a
// summer period.
void registerSummerEinvoicingRoutes(http::Router& r) {
    r.post("/api/summer-course-payroll-lines/{id}/invoice/generate",
           http::fusedRoles(access::TeacherRoles, "the line's own teacher, in the line's school"),
           [](http::Context& c) { return generateInvoice(c, true); });
}

}  // namespace norbela::payroll
