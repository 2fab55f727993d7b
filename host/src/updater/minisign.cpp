/*
 * Parses minisign public keys and signatures from text and verifies them with libsodium. Both
 * parsers go through minisign_text, which accepts the raw text or its Base64, split it with
 * lines_of and decode fixed-size fields whose sizes are checked before copy_bytes copies them.
 * verify_file checks the trusted comment first, then the Ed25519 signature over a BLAKE2b-512
 * digest that FileHash builds from construction through update calls to one finish.
 */
#include "updater/minisign.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "updater/update_error.hpp"

namespace norbela::updater::minisign {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init may be called repeatedly; only a negative result is a failure.
void ensure_sodium() {
  if (sodium_init() < 0) throw UpdateError("vérification de signature indisponible (libsodium)");
}

std::optional<std::string> base64_decode(std::string_view text) {
  // Decoded Base64 is never longer than its text, so text.size() bytes suffice; with no ignore set
  // any whitespace fails, and end must reach the last character so trailing characters are
  // refused.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::string_view(" \t\r\n").find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && std::string_view(" \t\r\n").find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    auto line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The text itself when it is a minisign text (first line an untrusted comment), else its Base64 decoding.
std::optional<std::string> minisign_text(std::string_view text) {
  text = trim(text);
  if (text.starts_with(kUntrusted)) return std::string(text);
  std::string compact;
  // Line breaks are removed so Base64 wrapped over several lines still decodes.
  for (const char c : text)
    if (c != '\n' && c != '\r') compact += c;
  if (auto decoded = base64_decode(compact); decoded && trim(*decoded).starts_with(kUntrusted))
    return std::string(trim(*decoded));
  return std::nullopt;
}

template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

}  // namespace

PublicKey parse_public_key(std::string_view text) {
  std::string key_line(trim(text));
  // Full text must be the comment and the key line; otherwise the trimmed text itself is taken as
  // the bare key line.
  if (const auto full = minisign_text(text)) {
    const auto lines = lines_of(*full);
    if (lines.size() != 2) throw UpdateError("clé publique de mise à jour invalide");
    key_line = std::string(lines[1]);
  }
  const auto decoded = base64_decode(trim(key_line));
  // 42 bytes: "Ed", an 8-byte key id and a 32-byte key.
  if (!decoded || decoded->size() != 42 || decoded->substr(0, 2) != "Ed")
    throw UpdateError("clé publique de mise à jour invalide");
  PublicKey key;
  copy_bytes(key.key_id, std::string_view(*decoded).substr(2, 8));
  copy_bytes(key.key, std::string_view(*decoded).substr(10, 32));
  return key;
}

Signature parse_signature(std::string_view text) {
  const auto full = minisign_text(text);
  if (!full) throw UpdateError("signature du paquet illisible");
  const auto lines = lines_of(*full);
  // The signature line must decode to 74 bytes (2 algorithm, 8 key id, 64 signature) and the
  // global line to 64.
  if (lines.size() != 4 || !lines[2].starts_with(kTrusted)) throw UpdateError("signature du paquet illisible");
  const auto signature_line = base64_decode(trim(lines[1]));
  const auto global = base64_decode(trim(lines[3]));
  if (!signature_line || signature_line->size() != 74 || !global || global->size() != 64)
    throw UpdateError("signature du paquet illisible");
  Signature signature;
  signature.algorithm = signature_line->substr(0, 2);
  copy_bytes(signature.key_id, std::string_view(*signature_line).substr(2, 8));
  copy_bytes(signature.signature, std::string_view(*signature_line).substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_bytes(signature.global_signature, *global);
  return signature;
}

std::string key_id_text(const KeyId& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Bytes are printed last first: {01,02,…,08} gives "0807060504030201".
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) {
    out += kHex[*byte >> 4];
    out += kHex[*byte & 15];
  }
  return out;
}

void verify_comment(const PublicKey& key, const Signature& signature) {
  ensure_sodium();
  if (signature.algorithm == "Ed") throw UpdateError("signature d'ancien format refusée (signature pré-hachée attendue)");
  if (signature.algorithm != "ED") throw UpdateError("algorithme de signature inconnu");
  if (signature.key_id != key.key_id)
    throw UpdateError("paquet signé par une autre clé (" + key_id_text(signature.key_id) + ", attendue " +
                      key_id_text(key.key_id) + ")");
  // The signed message is the 64 signature bytes followed by the comment text without its prefix.
  std::vector<std::uint8_t> signed_text(signature.signature.begin(), signature.signature.end());
  signed_text.insert(signed_text.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_text.data(), signed_text.size(),
                                  key.key.data()) != 0)
    throw UpdateError("signature du paquet invalide (commentaire de confiance altéré)");
}

void verify_file(const PublicKey& key, const Signature& signature, const Digest& digest) {
  // A file signature that is valid is still refused when the trusted comment was altered, since
  // the comment is checked first.
  verify_comment(key, signature);
  if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0)
    throw UpdateError("signature du paquet invalide");
}

TrustedRelease trusted_release(const Signature& signature) {
  TrustedRelease release;
  std::string_view rest = signature.trusted_comment;
  while (!(rest = trim(rest)).empty()) {
    const auto end = std::min(rest.find_first_of(" \t"), rest.size());
    const auto word = rest.substr(0, end);
    rest.remove_prefix(end);
    // A later word of the same name replaces an earlier one; "timestamp:1 version:0.3.0
    // platform:linux-x86_64-app" yields 0.3.0 and linux-x86_64-app.
    if (word.starts_with("version:")) release.version = std::string(word.substr(8));
    else if (word.starts_with("platform:")) release.platform = std::string(word.substr(9));
  }
  if (release.version.empty() || release.platform.empty())
    throw UpdateError("signature sans version ni plateforme dans son commentaire de confiance");
  return release;
}

FileHash::FileHash() {
  ensure_sodium();
  // No key and a 64-byte output, matching Digest; finish is meant once, after every update.
  crypto_generichash_init(&state_, nullptr, 0, 64);
}

void FileHash::update(std::span<const std::uint8_t> bytes) {
  crypto_generichash_update(&state_, bytes.data(), bytes.size());
}

Digest FileHash::finish() {
  Digest digest{};
  crypto_generichash_final(&state_, digest.data(), digest.size());
  return digest;
}

}  // namespace norbela::updater::minisign
