// Answers the web view's requests on the app scheme from the embedded files.
#pragma once

#include <string>

#include "platform/platform.hpp"
#include "scheme/embedded_asset_table.hpp"

namespace norbela::scheme {

class AssetServer final : public platform::SchemeHandler {
 public:
  AssetServer(EmbeddedAssetTable table, std::string content_security_policy)
      : table_(table), csp_(std::move(content_security_policy)) {}

  // Main thread only (called by the platform's scheme handler).
  platform::SchemeResponse handle(std::string_view uri) override;

 private:
  EmbeddedAssetTable table_;
  std::string csp_;
};

}  // namespace norbela::scheme
