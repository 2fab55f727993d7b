/*
 * Looks up Brotli-compressed embedded files by path and turns request URIs into checked paths.
 * find binary-searches the assets by path, and resolve adds page fallbacks on top of it.
 * decompress expands one asset to its recorded size. request_path strips the origin, query and
 * fragment, percent-decodes the rest, and refuses paths containing a NUL, a backslash or a ".."
 * segment.
 */
#include "scheme/embedded_asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>

#include "media_type.hpp"

namespace norbela::scheme {

// lower_bound requires assets_ to be sorted ascending by path.
const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view path) const {
  const auto it = std::lower_bound(assets_.begin(), assets_.end(), path,
                                   [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
  return it != assets_.end() && it->path == path ? &*it : nullptr;
}

const EmbeddedAsset* EmbeddedAssetTable::resolve(std::string_view path) const {
  if (const auto* exact = find(path)) return exact;
  // A missing file under /assets/ that has an extension resolves to nothing (a 404) instead of
  // falling back to a page.
  if (path.starts_with("/assets/") && !embed::extension_of(path).empty()) return nullptr;
  // Example: "/settings/" becomes "/settings", which then tries "/settings.html", then
  // "/settings/index.html", and finally "/index.html".
  const std::string base{path.ends_with('/') ? path.substr(0, path.size() - 1) : path};
  if (const auto* html = find(base + ".html")) return html;
  if (const auto* index = find(base + "/index.html")) return index;
  // Every other miss gets the index page, so outside /assets/ resolve returns null only when
  // "/index.html" itself is absent.
  return find("/index.html");
}

std::string decompress(const EmbeddedAsset& asset) {
  // The buffer has exactly the recorded size. A result that fails to decode or comes out shorter
  // is rejected with an exception.
  std::string out(asset.size, '\0');
  std::size_t out_size = out.size();
  const auto result = BrotliDecoderDecompress(asset.compressed.size(),
                                              reinterpret_cast<const uint8_t*>(asset.compressed.data()), &out_size,
                                              reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size)
    throw std::runtime_error("fichier intégré illisible : " + std::string(asset.path));
  return out;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> request_path(std::string_view uri, std::string_view scheme, std::string_view host) {
  const std::string prefix = std::string(scheme) + "://" + std::string(host);
  if (!uri.starts_with(prefix)) return std::nullopt;
  auto rest = uri.substr(prefix.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.empty()) return std::string("/");
  if (rest.front() != '/') return std::nullopt;  // another host such as app://localhost.evil

  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Two characters must follow the '%'. Example: in "/a%2" the '%' is at index 2, and 2+2 >= 4,
    // so it is refused.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hex_value(rest[i + 1]), lo = hex_value(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Example: "%2F" decodes to 2*16+15 = 47, which is '/'. Decoding happens before the checks
    // below, so "%2e%2e" is still caught as "..".
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return std::nullopt;
  // Walks each segment between slashes, including a final empty one. Only a segment exactly equal
  // to ".." is refused: "/a/../b" fails, while "/a..b" passes.
  for (std::size_t start = 0; start <= path.size();) {
    const auto end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, "..") == 0) return std::nullopt;
    start = end + 1;
  }
  return path;
}

}  // namespace norbela::scheme
