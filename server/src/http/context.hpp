#pragma once
// What a handler receives: the request, its path parameters, the caller, the store and the services.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "auth/roles.hpp"
#include "common/json.hpp"
#include "common/settings.hpp"
#include "http/message.hpp"
#include "store/store.hpp"

namespace norbela::http {

struct Caller {
    std::int64_t userId = 0;
    std::string familyId;  // refresh-token family of the session that made the access token
};

class Context {
public:
    Context(const Request& req, Services& services, store::Connection& db)
        : req(req), services(services), db(db), now(nowSeconds()) {}

    const Request& req;
    Services& services;
    store::Connection& db;
    std::int64_t now;
    std::unordered_map<std::string, std::string> params;
    std::optional<Caller> caller;

    // The signed-in caller (routes without authentication have none: 401).
    const Caller& user() const;
    std::int64_t userId() const { return user().userId; }
    // A path parameter that must be a record id: anything else is an unknown record (404).
    std::int64_t idParam(const std::string& name) const;
    const std::string& param(const std::string& name) const { return params.at(name); }
    // The JSON body as an object (parsed once; 400 when malformed, 415 for another media type).
    const json::object& body();
    // Query parameter helpers.
    std::optional<std::string> query(std::string_view name) const { return req.queryParam(name); }
    // Optional record id given in the query (400 when not a number).
    std::optional<std::int64_t> queryId(std::string_view name) const;

    // Work to do once the request's transaction has committed (sending mail...).
    void afterCommit(std::function<void()> f) { after_.push_back(std::move(f)); }
    std::vector<std::function<void()>>& pendingAfterCommit() { return after_; }

    // Per-request memo of the caller's admin flag (read once from the store).
    std::optional<bool> adminMemo;
    // The school the route's access rule resolved, with the caller's roles there (school and record
    // rules; see AccessRule in router.hpp).
    std::optional<access::SchoolAccess> school;
    // The school of a school or record rule; a route without such a rule has none (logic error).
    std::int64_t schoolId() const;

private:
    std::optional<json::object> body_;
    std::vector<std::function<void()>> after_;
};

// Answer builders.
Response jsonAnswer(int status, const json::value& v);
inline Response ok(const json::value& v) { return jsonAnswer(200, v); }
inline Response created(const json::value& v) { return jsonAnswer(201, v); }
inline Response okEmpty() { return jsonAnswer(200, json::object{}); }
Response errorAnswer(int status, std::string_view message);
// A PDF or CSV document to save; `fileName` must already be a safe name (see csv::fileSlug).
Response document(std::string bytes, std::string contentType, const std::string& fileName);

}  // namespace norbela::http
