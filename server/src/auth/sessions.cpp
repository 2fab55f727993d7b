/*
 * Opens sessions, keeps their refresh tokens and handles mailed password links. open stores a new
 * refresh token, only as its SHA-256 hash, under a family id, then signs an access token that
 * carries that id. isOpen later tells whether the family still has an unrevoked token.
 * mailPasswordLink closes the user's earlier links, stores the new link hashed and hands the mail
 * to an after-commit callback. resetPassword consumes such a link, sets the password hash and
 * revokes the user's families, so it must run before open when a fresh session is wanted.
 */
#include "auth/sessions.hpp"

#include "common/crypto.hpp"
#include "auth/jwt.hpp"
#include "common/errors.hpp"
#include "common/outbox.hpp"
#include "auth/access.hpp"

namespace norbela::sessions {
namespace {
constexpr const char* kUserNames = "SELECT firstname, lastname, email FROM users WHERE id = $1";
constexpr const char* kInsertRefresh =
    "INSERT INTO refresh_tokens (user_id, family_id, token_hash, expires_at, created_at) VALUES ($1, $2, $3, $4, $5)";
// Revokes every family of the user except the one named in $3.
constexpr const char* kRevokeAll =
    "UPDATE refresh_tokens SET revoked_at = $2 WHERE user_id = $1 AND revoked_at IS NULL AND family_id <> $3";
constexpr const char* kFamilyOpen =
    "SELECT 1 FROM refresh_tokens WHERE family_id = $1 AND user_id = $2 AND revoked_at IS NULL LIMIT 1";
constexpr const char* kUserForMail = "SELECT firstname, email FROM users WHERE id = $1";
constexpr const char* kCloseLinks =
    "UPDATE password_resets SET used_at = $2 WHERE user_id = $1 AND used_at IS NULL";
constexpr const char* kInsertLink =
    "INSERT INTO password_resets (user_id, token_hash, expires_at, created_at) VALUES ($1, $2, $3, $4)";
constexpr const char* kFindLink = "SELECT id, user_id, expires_at, used_at FROM password_resets WHERE token_hash = $1";
// The "used_at IS NULL" condition makes consuming a link succeed for one caller only. The loser
// sees zero rows affected.
constexpr const char* kUseLink = "UPDATE password_resets SET used_at = $2 WHERE id = $1 AND used_at IS NULL";
constexpr const char* kSetPassword =
    "UPDATE users SET password_hash = $2, password_changed_at = $3 WHERE id = $1";
}  // namespace

// Throws 401 when the user row is gone. The raw refresh token leaves the server only in this
// answer. The store keeps its hash, which is what later lookups search by.
json::object open(http::Context& ctx, std::int64_t userId, std::optional<std::string> familyId) {
    auto u = ctx.db.one(kUserNames, {userId});
    if (!u) throw unauthorized("Compte introuvable.");
    std::string refresh = crypto::randomToken(32);
    // A new family id is 16 random bytes as 32 hex characters. Rotation passes the old id so the
    // chain stays one family.
    std::string family = familyId ? *familyId : crypto::randomHex(16);
    ctx.db.exec(kInsertRefresh, {userId, family, crypto::sha256Hex(refresh), ctx.now + ctx.services.settings.refreshTtl,
                                 ctx.now});
    jwt::Claims c;
    c.userId = userId;
    c.familyId = family;
    c.roles = access::codes(access::unionRoles(ctx.db, userId));
    c.firstname = u->text(0);
    c.lastname = u->text(1);
    c.email = u->text(2);
    c.issuedAt = ctx.now;
    c.expiresAt = ctx.now + ctx.services.settings.accessTtl;
    json::array roles;
    for (auto& r : c.roles) roles.emplace_back(r);
    return json::object{{"token", jwt::sign(ctx.services.jwtKey, c)},
                        {"refresh_token", refresh},
                        {"roles", roles},
                        {"user", json::object{{"id", json::id(userId)},
                                              {"firstname", c.firstname},
                                              {"lastname", c.lastname},
                                              {"email", c.email}}}};
}

bool isOpen(store::Connection& db, std::int64_t userId, const std::string& familyId) {
    // An access token without "sid" has an empty familyId, and such a token is answered closed
    // without a query.
    return !familyId.empty() && db.one(kFamilyOpen, {familyId, userId}).has_value();
}

// Limits count bytes, not characters: an accented letter in UTF-8 takes two. Lengths 8 to 256
// inclusive pass.
void checkNewPassword(std::string_view password, const char* field) {
    if (password.size() < 8)
        throw unprocessable("Le mot de passe doit contenir au moins 8 caractères", field);
    if (password.size() > 256) throw unprocessable("Le mot de passe est trop long (256 caractères au plus).", field);
}

void revokeAll(store::Connection& db, std::int64_t userId, std::int64_t now, const std::string& exceptFamily) {
    db.exec(kRevokeAll, {userId, now, exceptFamily});
}

void mailFirstPasswordLink(http::Context& ctx, std::int64_t userId) {
    mailPasswordLink(ctx.db, ctx.services, userId, ctx.now, ctx.services.settings.setPasswordTtl, true,
                     [&ctx](std::function<void()> f) { ctx.afterCommit(std::move(f)); });
}

void mailPasswordLink(store::Connection& db, Services& services, std::int64_t userId, std::int64_t now,
                      std::int64_t ttl, bool firstPassword,
                      const std::function<void(std::function<void()>)>& afterCommit) {
    auto u = db.one(kUserForMail, {userId});
    // A missing user or an absent or empty e-mail returns quietly, so callers cannot tell whether
    // a mail was queued.
    if (!u || u->isNull(1) || u->text(1).empty()) return;
    std::string token = crypto::randomToken(32);
    // Marking the earlier unused links as used is what makes only the newest link valid.
    db.exec(kCloseLinks, {userId, now});
    db.exec(kInsertLink, {userId, crypto::sha256Hex(token), now + ttl, now});
    // Without a public URL, the link points at the listen address over plain http.
    std::string base = services.settings.publicUrl.empty() ? "http://" + services.settings.listen
                                                           : services.settings.publicUrl;
    Mail m;
    m.to = u->text(1);
    // A ttl of 3600 seconds or less is given in minutes (1800 gives "30 minutes"); a longer one in
    // whole days (259200 gives "3 jours").
    std::string validity = ttl <= 3600 ? std::to_string(ttl / 60) + " minutes" : std::to_string(ttl / 86400) + " jours";
    if (firstPassword) {
        m.subject = "Norbela : choisissez votre mot de passe";
        m.text = "Bonjour " + u->text(0) + ",\n\nUn compte Norbela vient d'être créé pour vous.\n"
                 "Pour choisir votre mot de passe, ouvrez ce lien (valable " + validity + ", utilisable une seule fois) :\n";
    } else {
        m.subject = "Norbela : réinitialisation de votre mot de passe";
        m.text = "Bonjour " + u->text(0) + ",\n\nUne réinitialisation du mot de passe de votre compte Norbela a été demandée.\n"
                 "Pour choisir un nouveau mot de passe, ouvrez ce lien (valable " + validity + ", utilisable une seule fois) :\n";
    }
    m.text += base + "/reinitialiser-mot-de-passe/" + token + "\n\n"
              "Depuis l'application Norbela installée sur cet ordinateur, vous pouvez aussi ouvrir :\n"
              "norbela://reset-password/" + token + "\n\n"
              "Si vous n'êtes pas à l'origine de cette demande, ignorez ce message : votre mot de passe reste inchangé.\n";
    auto outbox = services.outbox;
    // The mail and the outbox handle are captured by value because the callback runs after this
    // function has returned. Sending only after commit means a rolled-back transaction mails no
    // link.
    afterCommit([outbox, m] { outbox->send(m); });
}

std::int64_t resetPassword(store::Connection& db, std::string_view token, std::string_view password, std::int64_t now) {
    const char* invalid = "Lien invalide ou expiré. Refaites une demande.";
    // Out-of-range tokens are refused before hashing or querying.
    if (token.empty() || token.size() > 200) throw badRequest(invalid);
    auto link = db.one(kFindLink, {crypto::sha256Hex(token)});
    if (!link || !link->isNull(3) || link->integer(2) <= now) throw badRequest(invalid);
    // The password is checked before the link is consumed, so a 422 leaves the link usable for
    // another try.
    checkNewPassword(password);
    if (db.exec(kUseLink, {link->integer(0), now}) != 1) throw badRequest(invalid);
    std::int64_t userId = link->integer(1);
    db.exec(kSetPassword, {userId, crypto::hashPassword(password), now});
    // revokeAll runs here, before any session is opened from the reset, so that new session
    // survives it.
    revokeAll(db, userId, now);
    return userId;
}

}  // namespace norbela::sessions
