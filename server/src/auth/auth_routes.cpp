// Sign-in, token renewal, sign-out, forgotten password and the server's reset page.
#include "common/crypto.hpp"
#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "auth/routes.hpp"

namespace norbela::auth {
namespace {

// An identifier is matched by e-mail or by NPI. The two query shapes return the same columns, so
// findAccount's caller reads id at 0 and hash at 1 either way.
constexpr const char* kUserByEmail = "SELECT id, password_hash FROM users WHERE email = $1";
constexpr const char* kUserByNpi = "SELECT id, password_hash FROM users WHERE npi = $1";
// Columns by index: failures 0, window_start 1, locked_until 2. login reads them by position.
constexpr const char* kThrottle = "SELECT failures, window_start, locked_until FROM login_throttle WHERE identifier = $1";
// The upsert keeps one throttle row per identifier and overwrites all three values.
constexpr const char* kSaveThrottle =
    "INSERT INTO login_throttle (identifier, failures, window_start, locked_until) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (identifier) DO UPDATE SET failures = $2, window_start = $3, locked_until = $4";
constexpr const char* kClearThrottle = "DELETE FROM login_throttle WHERE identifier = $1";
constexpr const char* kFindRefresh =
    "SELECT id, user_id, family_id, expires_at, replaced_at, revoked_at FROM refresh_tokens WHERE token_hash = $1";
// "replaced_at IS NULL" turns rotation into a compare-and-set: of two concurrent refreshes with
// one token, only one sees one row changed.
constexpr const char* kRotate = "UPDATE refresh_tokens SET replaced_at = $2 WHERE id = $1 AND replaced_at IS NULL";
constexpr const char* kRevokeFamily =
    "UPDATE refresh_tokens SET revoked_at = $2 WHERE family_id = $1 AND revoked_at IS NULL";

bool isNpi(std::string_view s) { return s.size() == 10 && s.find_first_not_of("0123456789") == std::string_view::npos; }

std::optional<store::Row> findAccount(store::Connection& db, const std::string& identifier) {
    // Any "@" means e-mail, matched lowercased. Exactly ten ASCII digits mean an NPI. Anything
    // else finds nothing without a query.
    if (identifier.find('@') != std::string::npos) return db.one(kUserByEmail, {json::lower(identifier)});
    if (isNpi(identifier)) return db.one(kUserByNpi, {identifier});
    return std::nullopt;
}

std::string minutesText(std::int64_t seconds) {
    // Rounds up to whole minutes, at least one: 61 seconds gives "2 minutes", and 0 or fewer gives
    // "1 minute".
    auto m = std::max<std::int64_t>(1, (seconds + 59) / 60);
    return std::to_string(m) + (m > 1 ? " minutes" : " minute");
}

// Checks the per-identifier lock, verifies the password, then either counts the failure and maybe
// locks the identifier, or clears the counter and opens a new session.
http::Response login(http::Context& ctx) {
    const auto& b = ctx.body();
    auto username = json::requireString(b, "username", false);
    auto password = json::optString(b, "password").value_or("");
    // The throttle key is the lowercased text as typed, so "A@x" and "a@x" share one counter. The
    // account lookup itself uses the raw username.
    auto identifier = json::lower(username);
    const auto& s = ctx.services.settings;
    std::int64_t failures = 0, windowStart = ctx.now;
    if (auto t = ctx.db.one(kThrottle, {identifier})) {
        // A current lock answers 429 before any password work is done.
        if (t->integer(2) > ctx.now)
            return http::errorAnswer(429, "Trop de tentatives de connexion. Réessayez dans " +
                                              minutesText(t->integer(2) - ctx.now) + ".");
        // Earlier failures count only while their window is still open. Otherwise counting
        // restarts at zero from now.
        if (t->integer(1) + s.loginWindow > ctx.now) {
            failures = t->integer(0);
            windowStart = t->integer(1);
        }
    }
    // An empty password skips the account lookup and takes the dummy-hash path below.
    auto account = password.empty() ? std::nullopt : findAccount(ctx.db, username);
    bool good = false;
    if (account && !account->isNull(1)) good = crypto::verifyPassword(account->text(1), password);
    else crypto::verifyPassword(ctx.services.dummyPasswordHash, password);  // same cost either way
    if (!good) {
        ++failures;
        std::int64_t lockedUntil = 0;
        // The failure that reaches the limit locks for 30 s, and each later one doubles that: 60,
        // 120, 240, 480. The next would be 960 s and is capped at 900.
        if (failures >= s.loginMaxFailures) {
            auto extra = std::min<std::int64_t>(failures - s.loginMaxFailures, 5);
            lockedUntil = ctx.now + std::min<std::int64_t>(30LL << extra, 15 * 60);
        }
        // windowStart is kept from the open window, so failures do not extend it.
        ctx.db.exec(kSaveThrottle, {identifier, failures, windowStart, lockedUntil});
        return http::errorAnswer(401, "Identifiants incorrects.");
    }
    ctx.db.exec(kClearThrottle, {identifier});
    return http::ok(sessions::open(ctx, account->integer(0)));
}

http::Response refresh(http::Context& ctx) {
    auto token = json::requireString(ctx.body(), "refresh_token");
    auto row = ctx.db.one(kFindRefresh, {crypto::sha256Hex(token)});
    const char* expired = "Session expirée. Veuillez vous reconnecter.";
    // Unknown, revoked and expired tokens all get the same 401 message.
    if (!row || !row->isNull(5) || row->integer(3) <= ctx.now) return http::errorAnswer(401, expired);
    if (!row->isNull(4) || ctx.db.exec(kRotate, {row->integer(0), ctx.now}) != 1) {
        // A refresh token used twice: someone else may hold a copy; end the whole session.
        ctx.db.exec(kRevokeFamily, {row->text(2), ctx.now});
        return http::errorAnswer(401, expired);
    }
    // The new token joins the same family, so a later sign-out or reuse of any token in the chain
    // ends them all.
    return http::ok(sessions::open(ctx, row->integer(1), row->text(2)));
}

// Answers success even for a missing or unknown token, and revokes the whole family when the token
// is found.
http::Response logout(http::Context& ctx) {
    auto token = json::optString(ctx.body(), "refresh_token");
    if (token && !token->empty())
        if (auto row = ctx.db.one(kFindRefresh, {crypto::sha256Hex(*token)}))
            ctx.db.exec(kRevokeFamily, {row->text(2), ctx.now});
    return http::okEmpty();
}

// Answers success whether or not an account matched, so the reply does not reveal which e-mails or
// NPIs exist.
http::Response forgot(http::Context& ctx) {
    auto identifier = json::requireString(ctx.body(), "identifier", false);
    if (auto account = findAccount(ctx.db, json::trim(identifier)))
        sessions::mailPasswordLink(ctx.db, ctx.services, account->integer(0), ctx.now, ctx.services.settings.resetTtl,
                                   false, [&](std::function<void()> f) { ctx.afterCommit(std::move(f)); });
    return http::okEmpty();
}

http::Response reset(http::Context& ctx) {
    const auto& b = ctx.body();
    auto token = json::requireString(b, "token");
    auto password = json::optString(b, "password").value_or("");
    // resetPassword throws its 400 or 422 ApiError before any session is opened.
    auto userId = sessions::resetPassword(ctx.db, token, password, ctx.now);
    return http::ok(sessions::open(ctx, userId));
}

// --- The reset page served by the server (opened from the mail on any device) ---

std::string page(std::string_view title, std::string_view inner) {
    return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\"><title>" + std::string(title) +
           " - Norbela</title><style>body{font-family:system-ui,sans-serif;background:#f3f5f9;margin:0;"
           "display:flex;justify-content:center;padding:48px 16px}main{background:#fff;max-width:420px;width:100%;"
           "border-radius:12px;padding:32px;box-shadow:0 2px 12px rgba(0,0,0,.08)}h1{color:#003466;font-size:22px;"
           "margin-top:0}label{display:block;margin:16px 0 6px;font-weight:600}input{width:100%;box-sizing:border-box;"
           "padding:10px;border:1px solid #cbd5e1;border-radius:8px;font-size:15px}button{margin-top:20px;width:100%;"
           "padding:12px;background:#003466;color:#fff;border:0;border-radius:8px;font-size:15px;cursor:pointer}"
           ".error{background:#FEE2E2;color:#991B1B;border:1px solid #F87171;padding:10px;border-radius:8px}"
           "</style></head><body><main>" + std::string(inner) + "</main></body></html>";
}

// Wraps the HTML pages with headers that refuse scripts, framing and caching. The inline styles
// from page() are the only resources allowed. The form may post only to this origin.
http::Response html(int status, std::string body) {
    http::Response r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = std::move(body);
    r.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    r.set("X-Content-Type-Options", "nosniff");
    r.set("Cache-Control", "no-store");
    r.set("Referrer-Policy", "no-referrer");
    return r;
}

// Accepts 1 to 100 characters of the base64url alphabet. The token is placed unescaped in the form
// action, so the check limits it to these characters first.
bool tokenShape(const std::string& t) {
    return !t.empty() && t.size() <= 100 &&
           t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

std::string form(const std::string& token, std::string_view error) {
    std::string e = error.empty() ? "" : "<p class=\"error\">" + std::string(error) + "</p>";
    return page("Nouveau mot de passe",
                "<h1>Nouveau mot de passe</h1><p>Définissez votre nouveau mot de passe.</p>" + e +
                    "<form method=\"post\" action=\"/reinitialiser-mot-de-passe/" + token +
                    "\"><label for=\"password\">Nouveau mot de passe</label><input id=\"password\" name=\"password\" "
                    "type=\"password\" minlength=\"8\" required autocomplete=\"new-password\"><label for=\"confirmation\">"
                    "Confirmer le mot de passe</label><input id=\"confirmation\" name=\"confirmation\" type=\"password\" "
                    "minlength=\"8\" required autocomplete=\"new-password\"><button type=\"submit\">Enregistrer le mot "
                    "de passe</button></form>");
}

const char* kBadLink = "Lien invalide ou expiré. Refaites une demande depuis l'écran de connexion de Norbela.";

http::Response resetPage(http::Context& ctx) {
    const auto& token = ctx.param("token");
    if (!tokenShape(token)) return html(400, page("Lien invalide", std::string("<h1>Lien invalide</h1><p>") + kBadLink + "</p>"));
    return html(200, form(token, ""));
}

http::Response resetPageSubmit(http::Context& ctx) {
    const auto& token = ctx.param("token");
    if (!tokenShape(token)) return html(400, page("Lien invalide", std::string("<h1>Lien invalide</h1><p>") + kBadLink + "</p>"));
    std::string password, confirmation;
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;
    // Prefixing "/?" makes parseTarget read the form-encoded body as a query string. If a key
    // repeats, the last value wins.
    http::parseTarget("/?" + ctx.req.body, path, fields);
    for (auto& [k, v] : fields) {
        if (k == "password") password = v;
        if (k == "confirmation") confirmation = v;
    }
    // A mismatch is caught before the store is touched, so the link stays valid. Two missing
    // fields are equal and fall through to the length rule, which gives 422.
    if (password != confirmation) return html(422, form(token, "Les mots de passe ne correspondent pas"));
    try {
        sessions::resetPassword(ctx.db, token, password, ctx.now);
    } catch (const ApiError& e) {
        // A 422 redraws the form with the rule's message. Every other ApiError shows the
        // invalid-link page, and other exceptions are not caught.
        if (e.status() == 422) return html(422, form(token, e.what()));
        return html(400, page("Lien invalide", std::string("<h1>Lien invalide</h1><p>") + kBadLink + "</p>"));
    }
    return html(200, page("Mot de passe modifié",
                          "<h1>Mot de passe modifié</h1><p>Votre nouveau mot de passe est enregistré. Vous pouvez "
                          "maintenant vous connecter à Norbela avec votre e-mail ou votre NPI.</p>"));
}

}  // namespace

void registerRoutes(http::Router& r, const Settings&) {
    const auto anyone = http::publicAccess();
    // Every sign-in route is public and takes bodies of at most 64 KiB.
    const http::RouteOptions open{.idempotent = false, .bodyLimit = 64 * 1024};
    r.post("/api/login", anyone, login, open);
    r.post("/api/token/refresh", anyone, refresh, open);
    r.post("/api/logout", anyone, logout, open);
    r.post("/api/password/forgot", anyone, forgot, open);
    r.post("/api/password/reset", anyone, reset, open);
    const http::RouteOptions pageOptions{.idempotent = false, .bodyLimit = 64 * 1024, .secretPath = true};
    r.get("/reinitialiser-mot-de-passe/{token}", anyone, resetPage, pageOptions);
    r.post("/reinitialiser-mot-de-passe/{token}", anyone, resetPageSubmit, pageOptions);
}

}  // namespace norbela::auth
