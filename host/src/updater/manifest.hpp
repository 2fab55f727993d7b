// The release manifest served at /releases/latest.json:
//   {"version": "0.3.0", "notes": "...", "pub_date": "<RFC 3339>",
//    "platforms": {"linux-x86_64-app": {"url": "https://...", "signature": "<minisign .sig text>"}}}
// or with "url" and "signature" at the top level instead of "platforms" (for every platform).
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updater/version.hpp"

namespace norbela::updater {

struct Manifest {
  std::string version_text;
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  boost::json::object raw;
};

struct PlatformEntry {
  std::string url;
  std::string signature;
  std::string platform;  // the key the entry was taken under, or the first key of the build
};

// Platform keys of this build, best first: "<os>-<arch>-app", then "<os>-<arch>".
std::vector<std::string> build_platform_keys();

// Throws UpdateError when the text is not a manifest or its version is not a semantic version.
Manifest parse_manifest(std::string_view text);

// The entry for the first of `keys` that the manifest lists, else the top-level url and signature.
// Throws UpdateError when there is none, or when the entry lacks its url or signature.
PlatformEntry platform_entry(const Manifest& manifest, std::span<const std::string> keys);

}  // namespace norbela::updater
