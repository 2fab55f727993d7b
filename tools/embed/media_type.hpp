// Media type of a served file, chosen by its extension (case-insensitive).
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace norbela::embed {

// Returned by media_type_for when the extension is missing or not in the table.
inline constexpr std::string_view kDefaultMediaType = "application/octet-stream";

// Keys are lowercase extensions without the dot. Lookup is a linear scan, so order does not
// matter, but the size 24 must match the number of entries.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kMediaTypes{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain; charset=utf-8"},
    {"csv", "text/csv; charset=utf-8"},
    {"pdf", "application/pdf"},
    {"wasm", "application/wasm"},
}};

// The extension of the last path segment, without the dot ("" when there is none).
inline std::string_view extension_of(std::string_view path) {
  // Cutting at the last slash keeps a dot in a folder name from being taken as the extension.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A name with no dot, or whose only dot is its first character, has no extension: "/a/.env"
  // gives "", "/a/x.tar.gz" gives "gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

inline std::string_view media_type_for(std::string_view path) {
  // A lowercased copy lets "LOGO.PNG" find "png"; the unsigned char cast keeps tolower defined for
  // bytes above 127.
  std::string ext{extension_of(path)};
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kMediaTypes)
    if (known == ext) return type;
  return kDefaultMediaType;
}

}  // namespace norbela::embed
