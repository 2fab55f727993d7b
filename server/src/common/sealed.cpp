/*
 * Turns a secret into a stored text and back. seal derives a secretbox key from the server key,
 * encrypts under a fresh random nonce, and answers the prefix plus the base64url of nonce then
 * box. unseal checks the prefix, decodes, checks the length, derives the same key and opens the
 * box. Any mismatch gives nothing rather than an exception: wrong prefix, bad base64url, short
 * input, another key or altered bytes.
 */
#include "common/sealed.hpp"

#include <sodium.h>

#include "common/crypto.hpp"

namespace norbela::sealed {
namespace {

constexpr std::string_view kPrefix = "sealed:";

// The derivation's context stays the one the first sealed rows (payment providers) were made with, so
// that they stay readable.
std::string sealKey(const std::string& serverKey) {
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    const std::string context = "norbela-payment-provider-secrets";
    // The context is the hashed message and the server key is the hash key, so different server
    // keys give unrelated seal keys.
    crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), key.size(),
                       reinterpret_cast<const unsigned char*>(context.data()), context.size(),
                       reinterpret_cast<const unsigned char*>(serverKey.data()), serverKey.size());
    return key;
}

}  // namespace

std::string seal(const std::string& serverKey, const std::string& plain) {
    auto key = sealKey(serverKey);
    // A new nonce on each call, so sealing the same text twice gives two different stored values.
    std::string nonce = crypto::randomBytes(crypto_secretbox_NONCEBYTES);
    // The box is the MAC followed by the ciphertext, so it is MACBYTES longer than the plain text.
    std::string box(plain.size() + crypto_secretbox_MACBYTES, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                          reinterpret_cast<const unsigned char*>(nonce.data()),
                          reinterpret_cast<const unsigned char*>(key.data()));
    return std::string(kPrefix) + crypto::base64url(nonce + box);
}

std::optional<std::string> unseal(const std::string& serverKey, const std::string& stored) {
    if (stored.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    std::string bin;
    if (!crypto::fromBase64url(std::string_view(stored).substr(kPrefix.size()), bin)) return std::nullopt;
    // With a 24-byte nonce and a 16-byte MAC, anything under 40 bytes cannot hold a box, and
    // exactly 40 bytes opens to an empty text.
    if (bin.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    auto key = sealKey(serverKey);
    std::string plain(bin.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // The box starts right after the nonce; a failed MAC check leaves `plain` unanswered.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   reinterpret_cast<const unsigned char*>(bin.data()) + crypto_secretbox_NONCEBYTES,
                                   bin.size() - crypto_secretbox_NONCEBYTES,
                                   reinterpret_cast<const unsigned char*>(bin.data()),
                                   reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return std::nullopt;
    return plain;
}

}  // namespace norbela::sealed
