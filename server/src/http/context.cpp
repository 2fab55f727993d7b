/*
 * Turns route parameters, query values and the request body into checked values or refusals,
 * builds JSON, error and download answers, and splits a request target into a path and decoded
 * query pairs. idParam and queryId share parseId, so every id is a positive decimal of at most 18
 * digits. parseTarget runs each query key and value through percentDecode.
 */
#include "http/context.hpp"

#include "common/errors.hpp"

namespace norbela::http {

namespace {
bool parseId(std::string_view s, std::int64_t& out) {
    // Eighteen digits always fit in int64, so stoll cannot throw here. Zero is refused by the
    // check below, while leading zeros pass: "007" gives 7.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
    out = std::stoll(std::string(s));
    return out > 0;
}
}  // namespace

const Caller& Context::user() const {
    if (!caller) throw unauthorized();
    return *caller;
}

std::int64_t Context::schoolId() const {
    if (!school) throw std::logic_error("route without a school access rule");
    return school->schoolId;
}

std::int64_t Context::idParam(const std::string& name) const {
    std::int64_t v = 0;
    // params.at throws std::out_of_range if the route has no such parameter. A malformed id is
    // answered as not found, not as a bad request.
    if (!parseId(params.at(name), v)) throw notFound();
    return v;
}

std::optional<std::int64_t> Context::queryId(std::string_view name) const {
    auto q = req.queryParam(name);
    // An absent or empty value means no id was given; only a present value that is not an id is
    // refused.
    if (!q || q->empty()) return std::nullopt;
    std::int64_t v = 0;
    if (!parseId(*q, v)) throw badRequest("Le paramètre « " + std::string(name) + " » doit être un identifiant.");
    return v;
}

const json::object& Context::body() {
    // Parsed on the first call and kept in body_, so later calls return the same object.
    if (!body_) {
        auto type = json::lower(req.header("content-type"));
        // A missing Content-Type counts as JSON. Any other type is accepted only with a blank
        // body, which is then parsed from an empty view.
        bool isJson = type.empty() || type.find("json") != std::string::npos;
        if (!isJson && !json::trim(req.body).empty())
            throw ApiError(415, "Type de contenu non pris en charge : envoyez du JSON.");
        body_ = json::parseObject(isJson ? std::string_view(req.body) : std::string_view());
    }
    return *body_;
}

Response jsonAnswer(int status, const json::value& v) {
    Response r;
    r.status = status;
    r.body = json::serialize(v);
    return r;
}

Response errorAnswer(int status, std::string_view message) {
    return jsonAnswer(status, json::object{{"message", message}});
}

Response document(std::string bytes, std::string contentType, const std::string& fileName) {
    Response r;
    r.contentType = std::move(contentType);
    r.body = std::move(bytes);
    r.set("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
    r.set("X-Content-Type-Options", "nosniff");
    r.set("Cache-Control", "no-store");
    return r;
}

bool percentDecode(std::string_view in, std::string& out, bool plusIsSpace) {
    out.clear();
    out.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Two characters must follow '%': a trailing "%4" fails.
            if (i + 2 >= in.size()) return false;
            int a = hex(in[i + 1]), b = hex(in[i + 2]);
            if (a < 0 || b < 0) return false;
            char d = static_cast<char>(a * 16 + b);
            // A decoded NUL byte rejects the whole value, so "%00" fails.
            if (d == '\0') return false;
            out += d;
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    // The decoded bytes must form valid UTF-8: a lone "%C3" fails here.
    return json::validUtf8(out);
}

bool parseTarget(std::string_view target, std::string& path,
                 std::vector<std::pair<std::string, std::string>>& query) {
    if (target.empty() || target[0] != '/') return false;
    auto q = target.find('?');
    auto p = target.substr(0, q);
    if (auto h = p.find('#'); h != std::string_view::npos) p = p.substr(0, h);
    path.assign(p);
    if (q == std::string_view::npos) return true;
    auto rest = target.substr(q + 1);
    if (auto h = rest.find('#'); h != std::string_view::npos) rest = rest.substr(0, h);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        auto part = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        // Empty parts from "&&" or a trailing '&' are skipped. A part without '=' gives a key with
        // an empty value.
        if (part.empty()) continue;
        auto eq = part.find('=');
        std::string k, v;
        if (!percentDecode(part.substr(0, eq), k, true)) return false;
        if (eq != std::string_view::npos && !percentDecode(part.substr(eq + 1), v, true)) return false;
        query.emplace_back(std::move(k), std::move(v));
    }
    return true;
}

}  // namespace norbela::http
