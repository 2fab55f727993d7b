#pragma once
// One route table: METHOD + pattern ("/api/notifications/{id}") -> handler and its options.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http/context.hpp"

namespace norbela::http {

enum class Auth { Public, Bearer };

struct RouteOptions {
    Auth auth = Auth::Bearer;  // set by Router::add from the access rule
    // Writes only: store and replay the answer under X-Idempotency-Key. Off for routes whose answer
    // holds secrets (sign-in and tokens), which are never replayed by the client either.
    bool idempotent = true;
    std::size_t bodyLimit = 0;  // 0 = the server's default limit
    // The path carries a secret (a link token): the access log shows the route pattern instead.
    bool secretPath = false;
    // GET only: the answer is kept per caller and target while the data does not change, at most
    // this many seconds (the bound for answers that also depend on the clock). 0 = never kept.
    int cacheSeconds = 0;
    // With cacheSeconds: the answer also changes when the server's clock enters a new step of this
    // many seconds (a rotating code), so it is kept per step. 0 = no step.
    int cacheStepSeconds = 0;
    // With cacheSeconds: the answer depends on the X-Device-Token header, which joins the key.
    bool cachePerDevice = false;
    // Public GET only: the handler reads nothing from the store, so the network thread answers it
    // without borrowing a connection or waiting for a handler thread.
    bool storeFree = false;
};

// A read-mostly route: its answer is kept per caller until the data changes, a minute at most.
inline constexpr RouteOptions kKeptAnswer{.cacheSeconds = 60};

using Handler = std::function<Response(Context&)>;

// Who may call a route: declared where the route is registered, decided by the application before
// the handler runs (inside the write's transaction, so that a refusal is kept like any answer). The
// school and record rules leave the school and the caller's roles there in `Context::school`.
struct AccessRule {
    enum class Kind {
        Undeclared,  // refused by the route table's test: every route says who may call it
        Public,      // no sign-in
        SignedIn,    // any signed-in caller; the handler narrows to his own records (see `note`)
        School,      // the school named by the path parameter `param`, one of `roles` there
        Record,      // the school owning the record named by `param` (`schoolOf`), one of `roles` there
        Fused,       // one of `roles` in the record's school, decided by the handler in the same read as
                     // its data (see `note`)
    };
    using SchoolOf = std::optional<std::int64_t> (*)(store::Connection& db, std::int64_t recordId);
    Kind kind = Kind::Undeclared;
    const char* param = "";
    access::RoleSet roles = 0;  // an administrator is always admitted
    SchoolOf schoolOf = nullptr;
    const char* missing = "";  // Record: the 404 message of an unknown record
    const char* note = "";
};

inline AccessRule publicAccess() { return {.kind = AccessRule::Kind::Public}; }
inline AccessRule signedIn(const char* note = "") { return {.kind = AccessRule::Kind::SignedIn, .note = note}; }
inline AccessRule schoolRoles(const char* param, access::RoleSet roles) {
    return {.kind = AccessRule::Kind::School, .param = param, .roles = roles};
}
inline AccessRule recordRoles(const char* param, AccessRule::SchoolOf schoolOf, const char* missing,
                              access::RoleSet roles) {
    return {.kind = AccessRule::Kind::Record, .param = param, .roles = roles, .schoolOf = schoolOf, .missing = missing};
}
inline AccessRule fusedRoles(access::RoleSet roles, const char* note) {
    return {.kind = AccessRule::Kind::Fused, .roles = roles, .note = note};
}

struct Route {
    std::string method;
    std::string pattern;
    std::vector<std::string> segments;  // "{name}" marks a parameter
    AccessRule access;
    Handler handler;
    RouteOptions options;
};

struct Match {
    const Route* route = nullptr;
    std::vector<std::string> allowed;  // methods of routes matching the path when the method did not
    std::unordered_map<std::string, std::string> params;
};

class Router {
public:
    // A public rule makes the route answer without a token (`RouteOptions::auth`).
    void add(std::string method, std::string pattern, AccessRule a, Handler h, RouteOptions o = {});
    void get(std::string p, AccessRule a, Handler h, RouteOptions o = {}) { add("GET", std::move(p), a, std::move(h), o); }
    void post(std::string p, AccessRule a, Handler h, RouteOptions o = {}) { add("POST", std::move(p), a, std::move(h), o); }
    void put(std::string p, AccessRule a, Handler h, RouteOptions o = {}) { add("PUT", std::move(p), a, std::move(h), o); }
    void patch(std::string p, AccessRule a, Handler h, RouteOptions o = {}) { add("PATCH", std::move(p), a, std::move(h), o); }
    void del(std::string p, AccessRule a, Handler h, RouteOptions o = {}) { add("DELETE", std::move(p), a, std::move(h), o); }

    // `path` is still percent-encoded; parameters come back decoded. A segment that does not decode
    // matches nothing.
    Match find(std::string_view method, std::string_view path) const;
    std::vector<std::string> table() const;  // "METHOD /pattern"
    const std::vector<std::unique_ptr<Route>>& routes() const { return routes_; }

private:
    std::vector<std::unique_ptr<Route>> routes_;
};

}  // namespace norbela::http
