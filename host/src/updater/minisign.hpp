// The minisign formats, read by hand; the cryptography is libsodium's (Ed25519, BLAKE2b-512).
//
// Public key text:  "untrusted comment: ...\n" + base64("Ed" ‖ key id[8] ‖ Ed25519 key[32])
// Signature text:   "untrusted comment: ...\n" + base64(algorithm[2] ‖ key id[8] ‖ signature[64]) + "\n"
//                   "trusted comment: <text>\n" + base64(global signature[64])
// Algorithm "ED" signs BLAKE2b-512(file); the global signature signs signature[64] ‖ <text>. The
// legacy algorithm "Ed" (the file itself signed) is refused.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norbela::updater::minisign {

using KeyId = std::array<std::uint8_t, 8>;
using Digest = std::array<std::uint8_t, 64>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  std::string algorithm;  // "ED" (prehashed) or "Ed" (legacy)
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

// What the release tooling writes in the trusted comment: "version:<semver> platform:<key>"
// (other "name:value" words, such as minisign's own "timestamp:", are allowed and ignored).
struct TrustedRelease {
  std::string version;
  std::string platform;
};

// Accepts the public-key text, its Base64 (the build setting's form), or the bare key line.
// Throws UpdateError.
PublicKey parse_public_key(std::string_view text);
// Accepts the signature text or its Base64. Throws UpdateError.
Signature parse_signature(std::string_view text);
// Checks the algorithm, the key id and the global signature (which binds the trusted comment).
// Throws UpdateError.
void verify_comment(const PublicKey& key, const Signature& signature);
// Checks the signature of the file whose BLAKE2b-512 digest is given. Throws UpdateError.
void verify_file(const PublicKey& key, const Signature& signature, const Digest& digest);
// The version and platform of the trusted comment. Throws UpdateError when one is missing.
TrustedRelease trusted_release(const Signature& signature);

std::string key_id_text(const KeyId& id);  // as minisign prints it (hex, most significant first)

// BLAKE2b-512 of a stream, fed as it arrives.
class FileHash {
 public:
  FileHash();
  void update(std::span<const std::uint8_t> bytes);
  Digest finish();

 private:
  crypto_generichash_state state_;
};

}  // namespace norbela::updater::minisign
