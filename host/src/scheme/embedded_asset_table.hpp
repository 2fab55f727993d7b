// Lookup in the files compiled into the executable, with the single-page fallback.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "embedded_asset.hpp"

namespace norbela::scheme {

using embed::EmbeddedAsset;

class EmbeddedAssetTable {
 public:
  explicit EmbeddedAssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  // The file stored under exactly this path, or nullptr.
  const EmbeddedAsset* find(std::string_view path) const;

  // The file that answers a request path: the path itself, then path + ".html", then
  // path + "/index.html", then "/index.html". A missing file with an extension under /assets/
  // answers nothing (nullptr: a 404), so that a missing script never comes back as HTML.
  const EmbeddedAsset* resolve(std::string_view path) const;

  std::size_t size() const { return assets_.size(); }
  std::span<const EmbeddedAsset> assets() const { return assets_; }

 private:
  std::span<const EmbeddedAsset> assets_;  // sorted by path
};

// The decompressed content of a file. Throws std::runtime_error if the stored stream is corrupt.
std::string decompress(const EmbeddedAsset& asset);

// The request path of an app-scheme URI ("app://localhost/a%20b?x#y" -> "/a b"): query and fragment
// dropped, percent-escapes decoded. Nothing for another host, a bad escape, a NUL byte, a
// backslash or a ".." segment.
std::optional<std::string> request_path(std::string_view uri, std::string_view scheme = "app",
                                        std::string_view host = "localhost");

}  // namespace norbela::scheme
