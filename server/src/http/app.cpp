#include "http/app.hpp"

#include <iostream>

#include "common/crypto.hpp"
#include "auth/access.hpp"
#include "auth/jwt.hpp"
#include "auth/sessions.hpp"
#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/log.hpp"

namespace norbela::http {
namespace {

constexpr const char* kClaimKey =
    "INSERT INTO idempotency_keys (scope, idem_key, fingerprint, status, body, created_at) "
    "VALUES ($1, $2, $3, 0, '', $4) ON CONFLICT DO NOTHING";
constexpr const char* kStoredKey = "SELECT fingerprint, status, body FROM idempotency_keys WHERE scope = $1 AND idem_key = $2";
constexpr const char* kStoreAnswer =
    "UPDATE idempotency_keys SET status = $3, body = $4 WHERE scope = $1 AND idem_key = $2";

bool isWrite(std::string_view m) { return m == "POST" || m == "PUT" || m == "PATCH" || m == "DELETE"; }

// Kept answers belong to one session of one user: a session that ends (password change, sign-out)
// never reaches an answer kept for another session of the same user.
std::string cacheKey(std::int64_t userId, const std::string& familyId, const Request& req, const Route& route,
                     std::int64_t now) {
    auto key = std::to_string(userId) + ' ' + familyId + ' ' + req.target;
    if (route.options.cacheStepSeconds > 0) key += " @" + std::to_string(now / route.options.cacheStepSeconds);
    if (route.options.cachePerDevice) key += " #" + std::string(req.header("x-device-token"));
    return key;
}

// The token of an `Authorization: Bearer` header, if the request has one.
std::optional<std::string> bearerToken(const Request& req) {
    auto h = req.header("authorization");
    if (h.size() < 8 || json::lower(h.substr(0, 7)) != "bearer ") return std::nullopt;
    return json::trim(h.substr(7));
}

// A GET of this route may be answered from, and stored in, the answer cache.
bool keptRoute(const Route& r) { return r.options.cacheSeconds > 0 && r.options.auth == Auth::Bearer; }

std::string negotiatedType(const Request& req) {
    auto accept = req.header("accept");
    if (accept.find("application/ld+json") != std::string_view::npos &&
        accept.find("application/json") == std::string_view::npos)
        return "application/ld+json; charset=utf-8";
    return "application/json; charset=utf-8";
}

std::string originOf(const std::string& url) {
    auto p = url.find("://");
    if (p == std::string::npos) return {};
    auto e = url.find('/', p + 3);
    return e == std::string::npos ? url : url.substr(0, e);
}

// Decides the route's access rule; the school and record rules leave the school in the context.
void resolveAccess(const AccessRule& rule, Context& ctx) {
    using Kind = AccessRule::Kind;
    switch (rule.kind) {
        case Kind::School:
            ctx.school = access::requireSchoolRoles(ctx, ctx.idParam(rule.param), rule.roles);
            return;
        case Kind::Record: {
            auto school = rule.schoolOf(ctx.db, ctx.idParam(rule.param));
            if (!school) throw notFound(rule.missing);
            ctx.school = access::requireSchoolRoles(ctx, *school, rule.roles);
            return;
        }
        case Kind::Undeclared:
            throw std::logic_error("route without an access rule");
        case Kind::Public:
        case Kind::SignedIn:
        case Kind::Fused:
            return;
    }
}

// The connection given to a store-free route's handler: reaching the store from one is a bug.
class StoreFree final : public store::Connection {
public:
    store::Result run(std::string_view, const store::Params&) override { misuse(); }
    void begin() override { misuse(); }
    void commit() override { misuse(); }
    void rollback() override { misuse(); }
    void savepoint(const char*) override { misuse(); }
    void rollbackTo(const char*) override { misuse(); }
    void release(const char*) override { misuse(); }
    void script(std::string_view) override { misuse(); }
    store::Engine engine() const override { misuse(); }
    std::optional<store::Row> lockForUpdate(std::string_view, const store::Params&) override { misuse(); }

private:
    [[noreturn]] static void misuse() { throw std::logic_error("a store-free route reached the store"); }
};

// The one place where a taken unique value (a store constraint) becomes a refusal.
Response invoke(const Route& route, Context& ctx) {
    resolveAccess(route.access, ctx);
    try {
        return route.handler(ctx);
    } catch (const store::UniqueViolation&) {
        throw conflict("Cette valeur est déjà utilisée par un autre enregistrement.");
    }
}

// A refusal's answer: its French message, and the request field at fault when the handler named one,
// so that the interface can mark it.
Response refusal(const ApiError& e) {
    json::object body{{"message", e.what()}};
    if (!e.field().empty()) body["field"] = e.field();
    return jsonAnswer(e.status(), body);
}

}  // namespace

App::App(Services& services, Router routes)
    : services_(services), router_(std::move(routes)), cache_(services.settings.answerCacheBytes) {
    origins_.push_back("app://localhost");
    origins_.push_back("http://" + services.settings.listen);
    auto& l = services.settings.listen;
    if (l.rfind("127.0.0.1:", 0) == 0) origins_.push_back("http://localhost:" + l.substr(10));
    if (!services.settings.publicUrl.empty()) origins_.push_back(originOf(services.settings.publicUrl));
    for (const auto& o : services.settings.uiOrigins) origins_.push_back(o);
    if (cache_.enabled()) services_.db->changeStamp();  // starts watching for commits before the first request
}

std::size_t App::bodyLimit(std::string_view method, std::string_view target) const {
    auto q = target.find('?');
    auto m = router_.find(method, target.substr(0, q));
    if (m.route && m.route->options.bodyLimit) return m.route->options.bodyLimit;
    return services_.settings.bodyLimit;
}

bool App::originAllowed(std::string_view origin) const {
    for (const auto& o : origins_)
        if (o == origin) return true;
    return false;
}

void App::addCors(const Request& req, Response& res) const {
    auto origin = req.header("origin");
    if (origin.empty() || !originAllowed(origin)) return;
    res.set("Access-Control-Allow-Origin", std::string(origin));
    res.set("Vary", "Origin");
    res.set("Access-Control-Expose-Headers", "Content-Disposition");
    if (req.method == "OPTIONS") {
        res.set("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
        res.set("Access-Control-Allow-Headers",
                "Authorization, Content-Type, Accept, X-Idempotency-Key, X-Device-Token, apiKey");
        res.set("Access-Control-Max-Age", "600");
    }
}

Response App::handle(Request& req) {
    Response res;
    try {
        res = dispatch(req);
    } catch (const ApiError& e) {
        res = refusal(e);
    } catch (const store::Unavailable& e) {
        // Nothing was committed: the client may send the same request again (with the same key).
        log::error(std::string("requête ") + req.method + " " + req.path + " : " + e.what());
        res = errorAnswer(503, "Service momentanément indisponible. Réessayez dans quelques instants.");
        res.set("Retry-After", "2");
    } catch (const std::exception& e) {
        log::error(std::string("requête ") + req.method + " " + req.path + " : " + e.what());
        res = errorAnswer(500, "Erreur interne du serveur. Réessayez plus tard.");
    }
    finish(req, res);
    return res;
}

std::optional<Response> App::answerAtOnce(Request& req) {
    if (req.method != "GET") return std::nullopt;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
    if (!parseTarget(req.target, path, query)) return std::nullopt;
    auto match = router_.find("GET", path);
    if (!match.route) return std::nullopt;
    const Route& route = *match.route;
    if (!route.options.storeFree || route.access.kind != AccessRule::Kind::Public) {
        if (!cache_.enabled() || !keptRoute(route)) return std::nullopt;
        auto res = keptAnswer(req, route);
        if (!res) return std::nullopt;
        req.path = std::move(path);
        req.logPath = req.path;
        finish(req, *res);
        return res;
    }
    req.path = std::move(path);
    req.query = std::move(query);
    req.logPath = req.path;
    StoreFree none;
    Context ctx(req, services_, none);
    ctx.params = match.params;
    Response res;
    try {
        res = route.handler(ctx);
    } catch (const ApiError& e) {
        res = refusal(e);
    } catch (const std::exception& e) {
        log::error(std::string("requête ") + req.method + " " + req.path + " : " + e.what());
        res = errorAnswer(500, "Erreur interne du serveur. Réessayez plus tard.");
    }
    finish(req, res);
    return res;
}

std::optional<Response> App::keptAnswer(Request& req, const Route& route) {
    auto token = bearerToken(req);
    if (!token) return std::nullopt;
    auto now = nowSeconds();
    auto claims = jwt::verify(services_.jwtKey, *token, now);
    if (!claims) return std::nullopt;
    return cache_.find(cacheKey(claims->userId, claims->familyId, req, route, now), services_.db->changeStamp(),
                       AnswerCache::Clock::now());
}

void App::finish(const Request& req, Response& res) const {
    if (res.isJson()) res.contentType = negotiatedType(req);
    addCors(req, res);
}

Response App::dispatch(Request& req) {
    if (!parseTarget(req.target, req.path, req.query)) throw badRequest("Adresse de requête invalide.");
    req.logPath = req.path;
    if (req.method == "OPTIONS") return okEmpty();
    auto match = router_.find(req.method, req.path);
    if (!match.route) {
        if (!match.allowed.empty()) {
            auto r = errorAnswer(405, "Méthode non autorisée pour cette adresse.");
            std::string allow;
            for (auto& m : match.allowed) allow += (allow.empty() ? "" : ", ") + m;
            r.set("Allow", allow);
            return r;
        }
        bool api = req.path.rfind("/api/", 0) == 0 || req.path == "/api";
        bool uploads = req.path.rfind("/uploads/", 0) == 0;
        if (!api && !uploads && !services_.settings.uiDir.empty() && (req.method == "GET" || req.method == "HEAD"))
            return serveStatic(req);
        throw notFound("Adresse inconnue.");
    }
    const Route& route = *match.route;
    if (route.options.secretPath) req.logPath = route.pattern;
    std::optional<Caller> caller;
    if (route.options.auth == Auth::Bearer) {
        auto token = bearerToken(req);
        if (!token) throw unauthorized("Authentification requise.");
        auto claims = jwt::verify(services_.jwtKey, *token, nowSeconds());
        if (!claims) throw unauthorized("Session expirée ou invalide. Veuillez vous reconnecter.");
        caller = Caller{claims->userId, claims->familyId};
    }
    bool cacheable = cache_.enabled() && req.method == "GET" && keptRoute(route) && caller;
    // Taken before the handler reads anything: a commit during the handler makes the answer stale.
    std::uint64_t stamp = cacheable ? services_.db->changeStamp() : 0;
    // A pooled connection that broke before its first statement (the database restarted) is
    // replaced once; nothing of the request ran on it.
    for (int attempt = 1;; ++attempt) {
        try {
            auto lease = services_.db->acquire();
            // After the stamp: a session ended by a later commit also moves the stamp, so no answer
            // kept for it outlives the end.
            if (caller && !sessions::isOpen(*lease, caller->userId, caller->familyId))
                throw unauthorized("Session expirée ou invalide. Veuillez vous reconnecter.");
            Context ctx(req, services_, *lease);
            ctx.params = match.params;
            ctx.caller = caller;
            if (isWrite(req.method)) return runWrite(route, ctx, req);
            auto res = run(route, ctx, req);
            if (cacheable && res.status == 200 && res.isJson())
                cache_.store(cacheKey(ctx.caller->userId, ctx.caller->familyId, req, route, ctx.now), stamp,
                             AnswerCache::Clock::now() + std::chrono::seconds(route.options.cacheSeconds), res);
            return res;
        } catch (const store::Unavailable& e) {
            if (attempt > 1 || !e.nothingRan) throw;
            log::error(std::string("connexion à la base perdue, nouvel essai : ") + e.what());
        }
    }
}

Response App::run(const Route& route, Context& ctx, Request&) { return invoke(route, ctx); }

// A write: one transaction holding the handler's writes and the idempotency record. A refusal
// (ApiError) undoes the handler's writes but keeps the stored answer, so a replay gets the same answer.
Response App::runWrite(const Route& route, Context& ctx, Request& req) {
    auto& db = ctx.db;
    std::string key(json::trim(req.header("x-idempotency-key")));
    bool keyed = route.options.idempotent && !key.empty();
    if (keyed && key.size() > 200) throw badRequest("Clé d'idempotence trop longue.");
    if (keyed && !json::cleanText(key))
        throw badRequest("Clé d'idempotence invalide : texte UTF-8 sans caractère de contrôle attendu.");
    std::string scope = ctx.caller ? "u" + std::to_string(ctx.caller->userId) : "anonymous";
    Response res;
    db.begin();
    try {
        if (keyed) {
            std::string fingerprint = crypto::sha256Hex(req.method + "\n" + req.target + "\n" + req.body);
            if (db.exec(kClaimKey, {scope, key, fingerprint, ctx.now}) == 0) {
                auto stored = db.one(kStoredKey, {scope, key});
                db.rollback();
                if (!stored) throw ApiError(425, "Requête en cours de traitement. Réessayez.");
                if (stored->text(0) != fingerprint)
                    throw unprocessable("Clé d'idempotence déjà utilisée pour une autre requête.");
                Response replay;
                replay.status = static_cast<int>(stored->integer(1));
                replay.body = stored->text(2);
                replay.set("Idempotent-Replayed", "true");
                return replay;
            }
        }
        db.savepoint("handler");
        try {
            res = invoke(route, ctx);
            db.release("handler");
        } catch (const ApiError& e) {
            db.rollbackTo("handler");
            res = refusal(e);
            ctx.pendingAfterCommit().clear();
        }
        if (res.status >= 500) {
            // A 5xx answer (a service that did not answer) keeps nothing, not even the key: the same
            // request can be sent again with the same key.
            db.rollback();
            return res;
        }
        if (keyed) {
            if (!res.isJson()) throw std::logic_error("document answer to a keyed write");
            db.exec(kStoreAnswer, {scope, key, std::int64_t{res.status}, res.body});
        }
        db.commit();
    } catch (...) {
        try { db.rollback(); } catch (...) {}
        throw;
    }
    for (auto& f : ctx.pendingAfterCommit()) {
        try { f(); } catch (const std::exception& e) { log::error(std::string("après validation : ") + e.what()); }
    }
    return res;
}

}  // namespace norbela::http
