/*
 * Wraps libsodium for random bytes, base64url and hex text, SHA-256, HMAC-SHA256, constant-time
 * comparison and Argon2id password hashes. An atomic flag chooses between the minimum and the
 * interactive Argon2id cost. verifyPassword reads the cost back from each stored hash, so hashes
 * made in either mode still verify.
 */
#include "common/crypto.hpp"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace norbela::crypto {
namespace {
std::atomic<bool> fastHashing{false};
}

void init() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium indisponible");
}

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    randombytes_buf(out.data(), n);
    return out;
}

std::string base64url(std::string_view bin) {
    // The encoded length libsodium reports includes a terminating NUL, and the resize below trims
    // the string to the real text.
    std::string out(sodium_base64_encoded_len(bin.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bin.data()), bin.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

bool fromBase64url(std::string_view text, std::string& out) {
    // Decoded data is never longer than its text, so a buffer of the text's length is enough.
    // Padding or any stray character makes the decode fail and the function return false.
    out.assign(text.size(), '\0');
    std::size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return false;
    out.resize(len);
    return true;
}

std::string randomToken(std::size_t bytes) { return base64url(randomBytes(bytes)); }

std::string randomHex(std::size_t bytes) {
    auto bin = randomBytes(bytes);
    // One extra byte holds the NUL that sodium_bin2hex writes, and pop_back removes it. 16 bytes
    // give 32 hex characters.
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bin.data()), bin.size());
    out.pop_back();
    return out;
}

std::string sha256Hex(std::string_view data) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    // The answer is 64 lowercase hex characters.
    return hex;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    std::string out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

bool equalConstantTime(std::string_view a, std::string_view b) {
    // Lengths are compared openly first. Only equal-length contents go through the compare whose
    // timing does not depend on the bytes.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hashPassword(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    auto ops = fastHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    auto mem = fastHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // The result is a NUL-terminated string that records the algorithm, cost and salt, which is
    // all verification needs.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("hachage du mot de passe impossible (mémoire)");
    return out;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
    // The copy gives crypto_pwhash_str_verify the NUL-terminated string it reads.
    std::string h(hash);
    return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

void setFastPasswordHashing(bool fast) { fastHashing = fast; }

}  // namespace norbela::crypto
