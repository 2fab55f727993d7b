#pragma once
// Randomness, hashes and password hashing (libsodium).
#include <string>
#include <string_view>

namespace norbela::crypto {

void init();                                     // sodium_init; throws on failure
std::string randomBytes(std::size_t n);
std::string randomToken(std::size_t bytes = 32); // base64url, no padding
std::string randomHex(std::size_t bytes);
std::string base64url(std::string_view bin);
bool fromBase64url(std::string_view text, std::string& out);
std::string sha256Hex(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);  // raw 32 bytes
bool equalConstantTime(std::string_view a, std::string_view b);

// Argon2id (crypto_pwhash_str). `fast` lowers the cost for tests and seeding scripts only.
std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view hash, std::string_view password);
void setFastPasswordHashing(bool fast);

}  // namespace norbela::crypto
