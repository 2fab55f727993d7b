#pragma once
// The application side of HTTP: CORS, static files, authentication, routing, transactions,
// idempotency and the mapping of every failure to a JSON answer. Knows nothing of sockets.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/answer_cache.hpp"
#include "http/router.hpp"

namespace norbela::http {

class App {
public:
    // `routes`: the route table, filled by the modules (see modules.hpp).
    App(Services& services, Router routes);
    Router& router() { return router_; }
    Response handle(Request& req);
    // The answer found without waiting on the store, so that the network thread may give it: a kept
    // answer to a cacheable read, or a store-free route's; nothing when the request must go through
    // handle().
    std::optional<Response> answerAtOnce(Request& req);
    // Body limit for a request, decided from its method and target before the body is read.
    std::size_t bodyLimit(std::string_view method, std::string_view target) const;
    Services& services() { return services_; }

private:
    Response dispatch(Request& req);
    Response run(const Route& route, Context& ctx, Request& req);
    Response runWrite(const Route& route, Context& ctx, Request& req);
    void finish(const Request& req, Response& res) const;
    void addCors(const Request& req, Response& res) const;
    bool originAllowed(std::string_view origin) const;
    Response serveStatic(const Request& req) const;
    std::optional<Response> keptAnswer(Request& req, const Route& route);

    Services& services_;
    Router router_;
    std::vector<std::string> origins_;
    AnswerCache cache_;
};

}  // namespace norbela::http
