#pragma once
// Sessions: access tokens, rotating refresh tokens, password reset links.
#include <optional>
#include <string>

#include "http/context.hpp"

namespace norbela::sessions {

// Opens a session (a new refresh family unless `familyId` is given) and answers the sign-in shape:
// token, refresh_token, roles, user{id, firstname, lastname, email}.
json::object open(http::Context& ctx, std::int64_t userId, std::optional<std::string> familyId = std::nullopt);

// Creates a single-use link for the user to choose a password, valid `ttl` seconds, and mails it
// after the transaction commits. Earlier unused links of the user stop working.
void mailPasswordLink(store::Connection& db, Services& services, std::int64_t userId, std::int64_t now,
                      std::int64_t ttl, bool firstPassword, const std::function<void(std::function<void()>)>& afterCommit);
// The link of an account the request made without a password, mailed once the request commits.
void mailFirstPasswordLink(http::Context& ctx, std::int64_t userId);

// Sets a new password from a link; answers the user id, or throws 400 for an unknown, used or
// expired link and 422 for a password that breaks the rules.
std::int64_t resetPassword(store::Connection& db, std::string_view token, std::string_view password, std::int64_t now);

// Whether the session (refresh family) that made an access token is still open: a password change or
// reset, a sign-out or a reused refresh token ends it, and its access tokens with it.
bool isOpen(store::Connection& db, std::int64_t userId, const std::string& familyId);

void checkNewPassword(std::string_view password, const char* field = "password");
void revokeAll(store::Connection& db, std::int64_t userId, std::int64_t now, const std::string& exceptFamily = {});

}  // namespace norbela::sessions
