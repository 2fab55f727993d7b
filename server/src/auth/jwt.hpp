#pragma once
// HS256 access tokens.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norbela::jwt {

struct Claims {
    std::int64_t userId = 0;
    std::string familyId;
    std::vector<std::string> roles;
    std::string firstname, lastname, email;
    std::int64_t issuedAt = 0, expiresAt = 0;
};

std::string sign(const std::string& key, const Claims& c);
// The claims of a token signed with `key`, using HS256, not expired at `now`; else nothing.
std::optional<Claims> verify(const std::string& key, std::string_view token, std::int64_t now);

}  // namespace norbela::jwt
