/*
 * Reads the release manifest JSON and picks the download entry for this build. parse_manifest
 * checks the version and keeps the whole object in raw, which platform_entry later searches with
 * the keys from build_platform_keys; every malformed field becomes an UpdateError that names it.
 */
#include "updater/manifest.hpp"

#include "updater/update_error.hpp"

namespace norbela::updater {

namespace json = boost::json;

namespace {

// Absent and null both mean no value; any other non-string type is an error rather than ignored.
std::optional<std::string> optional_text(const json::object& object, std::string_view field) {
  const auto* value = object.if_contains(field);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw UpdateError("manifeste de mise à jour invalide : « " + std::string(field) + " » doit être un texte");
  return std::string(value->as_string());
}

std::string required_text(const json::object& object, std::string_view field, std::string_view where) {
  auto text = optional_text(object, field);
  // An empty string counts as missing; where names the entry, e.g. " pour « linux-x86_64 »".
  if (!text || text->empty())
    throw UpdateError("manifeste de mise à jour invalide : « " + std::string(field) + " » manque" + std::string(where));
  return std::move(*text);
}

}  // namespace

std::vector<std::string> build_platform_keys() {
#if defined(__x86_64__)
  const std::string arch = "x86_64";
#elif defined(__aarch64__)
  const std::string arch = "aarch64";
#else
#error "unknown architecture for the update platform key"
#endif
  // On x86_64 this gives {"linux-x86_64-app", "linux-x86_64"}.
  return {"linux-" + arch + "-app", "linux-" + arch};
}

Manifest parse_manifest(std::string_view text) {
  json::error_code ec;
  json::value root = json::parse(text, ec);
  if (ec || !root.is_object()) throw UpdateError("manifeste de mise à jour illisible (objet JSON attendu)");
  Manifest manifest;
  manifest.raw = std::move(root.as_object());
  manifest.version_text = required_text(manifest.raw, "version", "");
  const auto version = parse_version(manifest.version_text);
  if (!version) throw UpdateError("manifeste de mise à jour invalide : version « " + manifest.version_text + " »");
  manifest.version = *version;
  manifest.notes = optional_text(manifest.raw, "notes");
  manifest.pub_date = optional_text(manifest.raw, "pub_date");
  return manifest;
}

PlatformEntry platform_entry(const Manifest& manifest, std::span<const std::string> keys) {
  const auto& raw = manifest.raw;
  if (const auto* platforms = raw.if_contains("platforms"); platforms && !platforms->is_null()) {
    if (!platforms->is_object()) throw UpdateError("manifeste de mise à jour invalide : « platforms » doit être un objet");
    for (const auto& key : keys) {
      // Keys are tried in order and an absent one is skipped, but a listed key whose value is not
      // an object ends the search with an error instead of falling through.
      const auto* entry = platforms->as_object().if_contains(key);
      if (!entry) continue;
      if (!entry->is_object()) throw UpdateError("manifeste de mise à jour invalide : entrée « " + key + " »");
      const std::string where = " pour « " + key + " »";
      return {required_text(entry->as_object(), "url", where), required_text(entry->as_object(), "signature", where),
              key};
    }
  }
  // The top-level pair is used when either field is present, so a lone url still fails for its
  // missing signature; the platform label is then the build's first key.
  if (raw.contains("url") || raw.contains("signature"))
    return {required_text(raw, "url", ""), required_text(raw, "signature", ""), keys.empty() ? "" : keys.front()};
  throw UpdateError("aucune mise à jour publiée pour cette plateforme (" + (keys.empty() ? "" : keys.front()) + ")");
}

}  // namespace norbela::updater
