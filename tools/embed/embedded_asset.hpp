// One file of the built interface as compiled into an executable by norbela-embed.
#pragma once

#include <cstddef>
#include <string_view>

namespace norbela::embed {

struct EmbeddedAsset {
  std::string_view path;        // absolute request path, e.g. "/assets/index-abc123.js"
  std::string_view compressed;  // Brotli stream
  std::size_t size;             // size once decompressed
  std::string_view media_type;  // Content-Type to answer with
};

}  // namespace norbela::embed
