#include "core/routes.hpp"

namespace norbela::core {
void registerHealthRoutes(http::Router& r, const Settings& s) {
    const http::RouteOptions storeFree{.storeFree = true};
    r.get("/api/health", http::publicAccess(), [](http::Context&) { return http::ok(json::object{{"status", "ok"}}); },
          storeFree);
    // Hidden bare answer of the same stack, for the benchmark's ceiling only (--bench-route).
    if (s.benchRoute)
        r.get("/api/_bench/bare", http::publicAccess(),
              [](http::Context&) { return http::ok(json::object{{"status", "ok"}}); }, storeFree);
}
}  // namespace norbela::core
