// The signed-in user: roles, profile, password change.
#include <regex>

#include "common/crypto.hpp"
#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "auth/access.hpp"
#include "core/routes.hpp"

namespace norbela::core {
namespace {

constexpr const char* kProfile = "SELECT id, firstname, lastname, email, phone, npi FROM users WHERE id = $1";
constexpr const char* kEmailTaken = "SELECT 1 FROM users WHERE email = $1 AND id <> $2";
constexpr const char* kUpdateProfile =
    "UPDATE users SET firstname = $2, lastname = $3, email = $4, phone = $5 WHERE id = $1";
constexpr const char* kPasswordHash = "SELECT password_hash FROM users WHERE id = $1";
constexpr const char* kSetPassword = "UPDATE users SET password_hash = $2, password_changed_at = $3 WHERE id = $1";

// Throws notFound when the user row is gone; email and npi may be NULL and come out as JSON null.
json::object profileOf(store::Connection& db, std::int64_t userId) {
    auto u = db.one(kProfile, {userId});
    if (!u) throw notFound("Compte introuvable.");
    return json::object{{"id", json::id(u->integer(0))}, {"firstname", u->text(1)}, {"lastname", u->text(2)},
                        {"email", json::textOrNull(u->optText(3))}, {"phone", u->text(4)},
                        {"npi", json::textOrNull(u->optText(5))}};
}

// The length test runs first and short-circuits, so the regex never sees strings over 254 bytes;
// it requires one '@', then a dot in the domain, and no whitespace anywhere.
bool emailShape(const std::string& e) {
    static const std::regex shape(R"([^\s@]+@[^\s@]+\.[^\s@]+)");
    return e.size() <= 254 && std::regex_match(e, shape);
}

// An absent field keeps `current`; a present one must be non-empty and at most 100 bytes (size()
// counts bytes, so accented letters use more than one).
std::string name(const json::object& b, const char* field, const std::string& current, const char* label) {
    auto v = json::optString(b, field);
    if (!v) return current;
    if (v->empty()) throw unprocessable(std::string("Le ") + label + " est obligatoire.", field);
    if (v->size() > 100) throw unprocessable(std::string("Le ") + label + " est trop long (100 caractères au plus).", field);
    return *v;
}

http::Response roles(http::Context& ctx) {
    json::array out;
    for (auto& c : access::codes(access::unionRoles(ctx.db, ctx.userId()))) out.emplace_back(c);
    return http::ok(json::object{{"roles", out}});
}

http::Response getProfile(http::Context& ctx) { return http::ok(profileOf(ctx.db, ctx.userId())); }

// Partial update: each absent field keeps its stored value, which is why the current profile is
// read first.
http::Response updateProfile(http::Context& ctx) {
    const auto& b = ctx.body();
    auto current = profileOf(ctx.db, ctx.userId());
    auto firstname = name(b, "firstname", std::string(current["firstname"].as_string()), "prénom");
    auto lastname = name(b, "lastname", std::string(current["lastname"].as_string()), "nom");
    std::optional<std::string> email;
    if (current["email"].is_string()) email = std::string(current["email"].as_string());
    // The address is lowercased before the uniqueness check, and that check excludes the caller's
    // own row, so re-sending one's own address passes.
    if (auto e = json::optString(b, "email")) {
        if (!emailShape(*e)) throw unprocessable("Adresse e-mail invalide.", "email");
        email = json::lower(*e);
        if (ctx.db.one(kEmailTaken, {*email, ctx.userId()}))
            throw conflict("Cette adresse e-mail est déjà utilisée.");
    }
    std::string phone(current["phone"].as_string());
    if (auto p = json::optString(b, "phone")) {
        if (p->empty()) throw unprocessable("Le téléphone est obligatoire.", "phone");
        if (p->size() > 30) throw unprocessable("Le numéro de téléphone est trop long.", "phone");
        phone = *p;
    }
    // `npi` is read-only: ignored when sent.
    ctx.db.exec(kUpdateProfile, {ctx.userId(), firstname, lastname, store::optText(email), phone});
    // The profile is read back so the answer shows what was stored.
    return http::ok(json::object{{"message", "Profil mis à jour"}, {"user", profileOf(ctx.db, ctx.userId())}});
}

// The current password is checked before the new one's rules; an account with a NULL hash gets the
// same "incorrect" error as a wrong password.
http::Response changePassword(http::Context& ctx) {
    const auto& b = ctx.body();
    auto currentPassword = json::optString(b, "currentPassword").value_or("");
    auto newPassword = json::optString(b, "newPassword").value_or("");
    if (currentPassword.empty()) throw unprocessable("Le mot de passe actuel est obligatoire.", "currentPassword");
    auto row = ctx.db.one(kPasswordHash, {ctx.userId()});
    if (!row || row->isNull(0) || !crypto::verifyPassword(row->text(0), currentPassword))
        throw unprocessable("Mot de passe actuel incorrect.", "currentPassword");
    sessions::checkNewPassword(newPassword, "newPassword");
    // Checked after checkNewPassword, so an invalid new password reports that rule first.
    if (newPassword == currentPassword)
        throw unprocessable("Le nouveau mot de passe doit être différent de l'actuel.", "newPassword");
    // The new hash and password_changed_at are written together, with the request's timestamp.
    ctx.db.exec(kSetPassword, {ctx.userId(), crypto::hashPassword(newPassword), ctx.now});
    // Other sessions end; this one stays signed in.
    sessions::revokeAll(ctx.db, ctx.userId(), ctx.now, ctx.user().familyId);
    return http::ok(json::object{{"message", "Mot de passe modifié avec succès"}});
}

}  // namespace

void registerProfileRoutes(http::Router& r) {
    const auto own = http::signedIn("the caller's own account");
    r.get("/api/me/roles", own, roles, http::kKeptAnswer);
    r.get("/api/user/profile", own, getProfile);
    r.patch("/api/user/profile", own, updateProfile);
    r.post("/api/user/change-password", own, changePassword);
}

}  // namespace norbela::core
