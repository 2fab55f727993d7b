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
    Auth auth = Auth::Bearer;
    // Writes only: store and replay the answer under X-Idempotency-Key. Off for routes whose answer
    // holds secrets (sign-in and tokens), which are never replayed by the client either.
    bool idempotent = true;
    std::size_t bodyLimit = 0;  // 0 = the server's default limit
    // The path carries a secret (a link token): the access log shows the route pattern instead.
    bool secretPath = false;
    // GET only: the answer is kept per caller and target while the data does not change, at most
    // this many seconds (the bound for answers that also depend on the clock). 0 = never kept.
    int cacheSeconds = 0;
};

// A read-mostly route: its answer is kept per caller until the data changes, a minute at most.
inline constexpr RouteOptions kKeptAnswer{.cacheSeconds = 60};

using Handler = std::function<Response(Context&)>;

struct Route {
    std::string method;
    std::string pattern;
    std::vector<std::string> segments;  // "{name}" marks a parameter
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
    void add(std::string method, std::string pattern, Handler h, RouteOptions o = {});
    void get(std::string p, Handler h, RouteOptions o = {}) { add("GET", std::move(p), std::move(h), o); }
    void post(std::string p, Handler h, RouteOptions o = {}) { add("POST", std::move(p), std::move(h), o); }
    void put(std::string p, Handler h, RouteOptions o = {}) { add("PUT", std::move(p), std::move(h), o); }
    void patch(std::string p, Handler h, RouteOptions o = {}) { add("PATCH", std::move(p), std::move(h), o); }
    void del(std::string p, Handler h, RouteOptions o = {}) { add("DELETE", std::move(p), std::move(h), o); }

    // `path` is still percent-encoded; parameters come back decoded. A segment that does not decode
    // matches nothing.
    Match find(std::string_view method, std::string_view path) const;
    std::vector<std::string> table() const;  // "METHOD /pattern"

private:
    std::vector<std::unique_ptr<Route>> routes_;
};

}  // namespace norbela::http
