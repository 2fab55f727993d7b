/*
 * Issues and checks HS256 JSON Web Tokens. sign builds the fixed header and a JSON payload from
 * Claims, base64url-encodes both and appends an HMAC-SHA256 of "header.payload" under the given
 * key. verify reverses this. It checks the shape and the signature before it decodes or parses any
 * JSON, then reads back only the user id, the expiry and the session family id.
 */
#include "auth/jwt.hpp"

#include <boost/json.hpp>

#include "common/crypto.hpp"

namespace norbela::jwt {

namespace bj = boost::json;

std::string sign(const std::string& key, const Claims& c) {
    // The header never changes, so it is encoded once on first use and reused by every call.
    static const std::string header = crypto::base64url(R"({"alg":"HS256","typ":"JWT"})");
    bj::array roles;
    for (const auto& r : c.roles) roles.emplace_back(r);
    // The user id goes out as a string under "sub", and verify expects a string there.
    bj::object payload{{"sub", std::to_string(c.userId)},
                       {"sid", c.familyId},
                       {"roles", std::move(roles)},
                       {"firstname", c.firstname},
                       {"lastname", c.lastname},
                       {"email", c.email},
                       {"iat", c.issuedAt},
                       {"exp", c.expiresAt}};
    std::string signingInput = header + "." + crypto::base64url(bj::serialize(payload));
    return signingInput + "." + crypto::base64url(crypto::hmacSha256(key, signingInput));
}

std::optional<Claims> verify(const std::string& key, std::string_view token, std::int64_t now) {
    // Longer tokens are refused before any decoding or HMAC work is done.
    if (token.size() > 8192) return std::nullopt;
    auto d1 = token.find('.');
    if (d1 == std::string_view::npos) return std::nullopt;
    auto d2 = token.find('.', d1 + 1);
    // There must be exactly two dots, so the token splits into header, payload and signature.
    // "a.b" or "a.b.c.d" gives nothing.
    if (d2 == std::string_view::npos || token.find('.', d2 + 1) != std::string_view::npos) return std::nullopt;
    std::string sig, headerJson, payloadJson;
    if (!crypto::fromBase64url(token.substr(d2 + 1), sig)) return std::nullopt;
    // The HMAC covers the raw text before the second dot, so the exact bytes that were signed are
    // checked. The compare takes the same time whatever the contents.
    if (!crypto::equalConstantTime(sig, crypto::hmacSha256(key, token.substr(0, d2)))) return std::nullopt;
    if (!crypto::fromBase64url(token.substr(0, d1), headerJson)) return std::nullopt;
    if (!crypto::fromBase64url(token.substr(d1 + 1, d2 - d1 - 1), payloadJson)) return std::nullopt;
    boost::system::error_code ec;
    auto h = bj::parse(headerJson, ec);
    if (ec || !h.is_object()) return std::nullopt;
    auto alg = h.as_object().if_contains("alg");
    // Any algorithm name other than HS256 in the header is refused, even when the signature
    // matches.
    if (!alg || !alg->is_string() || alg->as_string() != "HS256") return std::nullopt;
    auto p = bj::parse(payloadJson, ec);
    if (ec || !p.is_object()) return std::nullopt;
    const auto& o = p.as_object();
    Claims c;
    auto sub = o.if_contains("sub");
    auto exp = o.if_contains("exp");
    if (!sub || !sub->is_string() || !exp || !exp->is_int64()) return std::nullopt;
    try {
        // stoll throws on a non-numeric or out-of-range "sub", and that throw becomes nothing
        // here.
        c.userId = std::stoll(std::string(sub->as_string()));
    } catch (...) {
        return std::nullopt;
    }
    c.expiresAt = exp->as_int64();
    // Expiry is exclusive: with exp 1000 and now 1000 the token is already refused.
    if (c.expiresAt <= now) return std::nullopt;
    // A missing or non-string "sid" leaves familyId empty. Roles and names in the payload are not
    // read back.
    if (auto sid = o.if_contains("sid"); sid && sid->is_string()) c.familyId = sid->as_string();
    return c;
}

}  // namespace norbela::jwt
