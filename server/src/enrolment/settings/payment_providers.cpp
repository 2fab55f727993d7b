// Online payment providers of a school. Secret fields are sealed with a key derived from the
// server's signing key and never leave the server: they come back empty with `<field>Set` in
// `configSet`.
#include <algorithm>
#include <sodium.h>
#include <vector>

#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/sealed.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/online_payments.hpp"

namespace norbela::enrolment {
namespace {

// Columns come back in the order enabled, sandbox, config. `storedConfig` reads index 2, and
// `providerJson` and `saveProvider` read indexes 0 and 1, so this order must be kept.
constexpr const char* kProvider =
    "SELECT enabled, sandbox, config FROM payment_providers WHERE school_id = $1 AND provider = $2";
// Keeps one row per school and provider. The whole config column is replaced, so `saveProvider`
// must write the stored config merged with the sent fields, not just the sent ones.
constexpr const char* kUpsertProvider =
    "INSERT INTO payment_providers (school_id, provider, enabled, sandbox, config, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (school_id, provider) DO UPDATE SET enabled = excluded.enabled, "
    "sandbox = excluded.sandbox, config = excluded.config, updated_at = excluded.updated_at";

// A field whose type is "password" is treated as secret. `saveProvider` seals it before storing,
// and `providerJson` always answers it as an empty string.
struct ConfigField {
    const char* key;
    const char* label;
    bool required;
    const char* type;
    const char* placeholder;
};
// `signingField` must name one of the entry's own fields, because `providerSecret` reads the
// stored config by that key.
struct ProviderInfo {
    const char* code;
    const char* label;
    const char* description;
    std::vector<ConfigField> fields;
    bool disabledGlobally;
    const char* signingField;  // the secret that signs the provider's payment notifications
};

// Built once, on the first call, as a function-local static. Its order is the order of the
// providers in `listProviders` and in `onlineProviders`.
const std::vector<ProviderInfo>& providerCatalogue() {
    static const std::vector<ProviderInfo> catalogue{
        {"fedapay", "FedaPay", "Paiements par Mobile Money et carte bancaire via FedaPay.",
         {{"publicKey", "Clé publique", true, "text", "pk_live_..."},
          {"secretKey", "Clé secrète", true, "password", "sk_live_..."}},
         false, "secretKey"},
        {"kkiapay", "KkiaPay", "Paiements Mobile Money (MTN, Moov) et carte via KkiaPay.",
         {{"publicKey", "Clé publique", true, "text", "Clé publique KkiaPay"},
          {"privateKey", "Clé privée", true, "password", "Clé privée KkiaPay"},
          {"secret", "Secret", true, "password", "Secret KkiaPay"}},
         false, "secret"},
        {"payplus", "PayPlus", "Paiements Mobile Money via PayPlus.",
         {{"apiKey", "Clé d'API", true, "password", "Clé d'API PayPlus"},
          {"token", "Jeton", true, "password", "Jeton PayPlus"},
          {"merchantName", "Nom du marchand", false, "text", "Nom affiché aux parents"}},
         false, "token"},
        // Served by this server under /demo-paiement: no real payment. Offered only when the server
        // is started with the demonstration payments (--demo-payments).
        {"demo", "Paiement de démonstration", "Prestataire de test servi par Norbela : aucun paiement réel n'est effectué.",
         {{"secret", "Secret de signature", true, "password", "Secret partagé des notifications"}},
         true, "secret"},
    };
    return catalogue;
}

// For "demo", the catalogue flag is ignored and the runtime switch set through `offerDemoPayments`
// decides. For every other entry, the catalogue flag decides.
bool disabledGlobally(const ProviderInfo& p) {
    return std::string(p.code) == "demo" ? !demoPaymentsOffered() : p.disabledGlobally;
}

// A missing row, text that fails to parse, or JSON that is not an object all give an empty object.
// Callers then see every field as not configured instead of getting an error.
json::object storedConfig(const std::optional<store::Row>& r) {
    if (!r) return {};
    try {
        auto v = boost::json::parse(r->text(2));
        if (v.is_object()) return v.as_object();
    } catch (...) {
    }
    return {};
}

// A field counts as present only when it is a non-empty string. For example, a provider with two
// required fields and only its text field stored answers that value, "" for the secret with
// `configSet` false, and `hasRequiredConfig` false. Without a row, enabled is false and sandbox is
// true, the same defaults `saveProvider` uses.
json::object providerJson(const ProviderInfo& p, const std::optional<store::Row>& stored) {
    auto config = storedConfig(stored);
    json::object fields, shown, set;
    bool hasRequired = true;
    for (const auto& f : p.fields) {
        fields[f.key] = json::object{{"label", f.label}, {"required", f.required}, {"type", f.type},
                                     {"placeholder", f.placeholder}};
        auto v = config.if_contains(f.key);
        bool present = v && v->is_string() && !v->as_string().empty();
        if (f.required && !present) hasRequired = false;
        bool secret = std::string(f.type) == "password";
        shown[f.key] = secret || !present ? std::string() : std::string(v->as_string());
        set[f.key] = present;
    }
    return json::object{{"provider", p.code},
                        {"label", p.label},
                        {"description", p.description},
                        {"enabled", stored ? stored->boolean(0) : false},
                        {"sandbox", stored ? stored->boolean(1) : true},
                        {"config", shown},
                        {"configSet", set},
                        {"configFields", fields},
                        {"hasRequiredConfig", hasRequired},
                        {"disabledGlobally", disabledGlobally(p)}};
}

// Runs one query per catalogue entry. Providers the school never saved are still listed, with the
// no-row defaults.
http::Response listProviders(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    json::array providers;
    for (const auto& p : providerCatalogue())
        providers.push_back(providerJson(p, ctx.db.one(kProvider, {schoolId, std::string(p.code)})));
    return http::ok(json::object{{"providers", providers}});
}

// Merges the sent fields into the stored config, sealing secrets. It checks the enable rules on
// the merged result, upserts the row, and answers the row as stored.
http::Response saveProvider(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto code = json::requireString(b, "provider");
    const auto& cat = providerCatalogue();
    // The code must match a catalogue entry exactly. An unknown code is refused with 422 on
    // "provider".
    auto p = std::find_if(cat.begin(), cat.end(), [&](const ProviderInfo& i) { return code == i.code; });
    if (p == cat.end()) throw unprocessable("Agrégateur de paiement inconnu : " + code + ".", "provider");
    auto stored = ctx.db.one(kProvider, {schoolId, code});
    auto config = storedConfig(stored);
    json::object sent;
    // A missing or null "config" leaves every stored field as it is. Any other non-object value is
    // refused.
    if (auto c = b.if_contains("config"); c && c->is_object()) sent = c->as_object();
    else if (c && !c->is_null()) throw unprocessable("« config » doit être un objet.", "config");
    // Known fields only; an empty value keeps what is stored (secrets are never sent back to edit).
    for (const auto& f : p->fields) {
        // Only catalogue keys are read from `sent`, so unknown keys are dropped silently. A null,
        // missing or blank value skips the field, so a stored value can be replaced here but not
        // removed.
        auto v = sent.if_contains(f.key);
        if (!v || v->is_null()) continue;
        if (!v->is_string()) throw unprocessable(std::string("Valeur invalide pour ") + f.label + ".", "config");
        auto text = json::trim(std::string(v->as_string()));
        if (text.empty()) continue;
        // The 500-character limit applies to the trimmed text, before sealing.
        if (text.size() > 500) throw unprocessable(std::string("Valeur trop longue pour ") + f.label + ".", "config");
        // Secrets are sealed with the server's JWT key. `providerSecret` must be given that same
        // key as `serverKey` to unseal them. Non-secret values are stored as trimmed plain text.
        config[f.key] = std::string(f.type) == "password" ? sealed::seal(ctx.services.jwtKey, text) : text;
    }
    // If "enabled" or "sandbox" is not sent, the stored value is kept, or false and true when
    // there is no row yet.
    bool enabled = json::optBool(b, "enabled").value_or(stored ? stored->boolean(0) : false);
    bool sandbox = json::optBool(b, "sandbox").value_or(stored ? stored->boolean(1) : true);
    // Turning a provider off is never checked. Turning it on checks the merged config, so values
    // stored by an earlier save count as filled in.
    if (enabled) {
        if (disabledGlobally(*p)) throw unprocessable(std::string(p->label) + " est désactivé pour toutes les écoles.");
        for (const auto& f : p->fields) {
            auto v = config.if_contains(f.key);
            if (f.required && !(v && v->is_string() && !v->as_string().empty()))
                throw unprocessable(std::string("Renseignez « ") + f.label + " » avant d'activer " + p->label + ".",
                                    "config");
        }
    }
    // The two flags are stored as 0 or 1 integers.
    ctx.db.exec(kUpsertProvider, {schoolId, code, std::int64_t{enabled}, std::int64_t{sandbox},
                                  json::serialize(config), ctx.now});
    return http::ok(providerJson(*p, ctx.db.one(kProvider, {schoolId, code})));
}

// A process-wide switch that is false until `offerDemoPayments` sets it. `disabledGlobally` reads
// it on each request.
bool demoOffered = false;

}  // namespace

void offerDemoPayments(bool offered) { demoOffered = offered; }
bool demoPaymentsOffered() { return demoOffered; }

// Lists the providers a school can take payments with. Each one needs a stored row that is
// enabled, must not be disabled globally, and must have all its required fields, in catalogue
// order.
std::vector<OnlineProvider> onlineProviders(store::Connection& db, std::int64_t schoolId) {
    std::vector<OnlineProvider> out;
    for (const auto& p : providerCatalogue()) {
        auto stored = db.one(kProvider, {schoolId, std::string(p.code)});
        if (!stored || !stored->boolean(0) || disabledGlobally(p)) continue;
        auto view = providerJson(p, stored);
        // Reuses the presence check of `providerJson`, so this list and the settings screen agree
        // on what counts as configured.
        if (view.at("hasRequiredConfig").as_bool()) out.push_back({p.code, p.label});
    }
    return out;
}

// Answers `nullopt` for an unknown provider, a missing row, or a signing field that is absent or
// not a string. The enabled flag is not looked at here.
std::optional<std::string> providerSecret(store::Connection& db, const std::string& serverKey, std::int64_t schoolId,
                                          const std::string& provider) {
    const auto& cat = providerCatalogue();
    auto p = std::find_if(cat.begin(), cat.end(), [&](const ProviderInfo& i) { return provider == i.code; });
    if (p == cat.end()) return std::nullopt;
    auto config = storedConfig(db.one(kProvider, {schoolId, provider}));
    auto v = config.if_contains(p->signingField);
    if (!v || !v->is_string()) return std::nullopt;
    return sealed::unseal(serverKey, std::string(v->as_string()));
}

// Both routes need the settings write roles for the school in the path, including the read-only
// listing.
void registerPaymentProviderRoutes(http::Router& r) {
    const auto write = http::schoolRoles("schoolId", kSettingsWriteRoles);
    r.get("/api/schools/{schoolId}/payment-providers", write, listProviders);
    // Answers hold no secret, but the client never queues these saves; a replay is still harmless.
    r.post("/api/schools/{schoolId}/payment-providers", write, saveProvider);
}

}  // namespace norbela::enrolment
