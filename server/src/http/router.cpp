/*
 * Matches request paths against registered route patterns. add splits each pattern into segments
 * and derives the route's authentication from its access rule; find compares a path segment by
 * segment, decoding it for {placeholder} segments and comparing the raw text otherwise, and
 * returns the first route with the same method, plus the methods of routes that matched the path
 * alone. Routes are tried in registration order.
 */
#include "http/router.hpp"

#include <algorithm>
#include <stdexcept>

namespace norbela::http {
namespace {
std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // A leading slash is skipped and every other slash is a boundary, so "/a/b/" gives a, b and an
    // empty last segment, and "/" gives one empty segment.
    if (!path.empty() && path[0] == '/') i = 1;
    while (i <= path.size()) {
        auto j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        out.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}
}  // namespace

void Router::add(std::string method, std::string pattern, AccessRule a, Handler h, RouteOptions o) {
    // Any auth in the given options is overwritten from the access rule, so only a public rule
    // yields a public route.
    o.auth = a.kind == AccessRule::Kind::Public ? Auth::Public : Auth::Bearer;
    if (o.storeFree && (method != "GET" || o.auth != Auth::Public))
        throw std::logic_error("store-free route that is not a public read: " + method + " " + pattern);
    auto r = std::make_unique<Route>();
    for (auto s : split(pattern)) r->segments.emplace_back(s);
    r->method = std::move(method);
    r->pattern = std::move(pattern);
    r->access = a;
    r->handler = std::move(h);
    r->options = o;
    routes_.push_back(std::move(r));
}

Match Router::find(std::string_view method, std::string_view path) const {
    Match m;
    auto segs = split(path);
    std::vector<std::string> decoded(segs.size());
    std::vector<bool> decodedOk(segs.size());
    for (std::size_t i = 0; i < segs.size(); ++i) decodedOk[i] = percentDecode(segs[i], decoded[i], false);
    for (const auto& r : routes_) {
        if (r->segments.size() != segs.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < segs.size() && same; ++i) {
            const auto& p = r->segments[i];
            // A placeholder accepts a segment that decodes, is non-empty and holds no '/' once
            // decoded (as %2F would give); literal segments compare undecoded.
            if (p.size() > 1 && p.front() == '{') same = decodedOk[i] && !decoded[i].empty() &&
                                                         decoded[i].find('/') == std::string::npos;
            else same = segs[i] == p;
        }
        if (!same) continue;
        // A path match under another method is recorded and the search continues, so allowed lists
        // the methods that do serve this path.
        if (r->method != method) {
            m.allowed.push_back(r->method);
            continue;
        }
        m.route = r.get();
        for (std::size_t i = 0; i < segs.size(); ++i) {
            const auto& p = r->segments[i];
            // The parameter name is the pattern segment without its braces; the value is the
            // decoded segment.
            if (p.size() > 1 && p.front() == '{') m.params[p.substr(1, p.size() - 2)] = decoded[i];
        }
        return m;
    }
    return m;
}

std::vector<std::string> Router::table() const {
    std::vector<std::string> out;
    for (const auto& r : routes_) out.push_back(r->method + " " + r->pattern);
    return out;
}

}  // namespace norbela::http
