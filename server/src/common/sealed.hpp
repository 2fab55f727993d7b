#pragma once
// Secrets kept in the store (a payment provider's keys, a teacher's e-invoicing token): sealed with a
// key derived from the server's key, so that a copy of the database alone does not give them away.
// Stored as "sealed:" + base64url(nonce + secretbox). Never answered to a client.
#include <optional>
#include <string>

namespace norbela::sealed {

std::string seal(const std::string& serverKey, const std::string& plain);
// The plain text of a sealed value; nothing when it is not one or was sealed under another key.
std::optional<std::string> unseal(const std::string& serverKey, const std::string& stored);

}  // namespace norbela::sealed
