// The application configuration, built once at start on the ContextBuildThread.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_identity.hpp"
#include "app/launch_options.hpp"
#include "app/main_window_settings.hpp"
#include "embedded_asset.hpp"
#include "updater/updater.hpp"

namespace norbela::app {

struct BuildSettings {
  std::string server_url;
  std::string font_style_host;
  std::string font_file_host;
  std::string update_pubkey;
};

BuildSettings default_build_settings();

struct AppConfiguration {
  AppIdentity identity;
  MainWindowSettings window;
  LaunchOptions launch;
  std::string api_base;                 // the server's base URL, no trailing slash
  std::string content_security_policy;  // sent with every HTML answer
  updater::UpdaterSettings updater;
  std::string data_dir, cache_dir;      // the web view's persistent storage
  std::span<const embed::EmbeddedAsset> assets;
};

class ConfigurationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Environment = std::function<std::optional<std::string>(std::string_view name)>;
Environment process_environment();

// Throws ConfigurationError when a setting is unusable (server address, profile folders, missing
// index.html, unknown argument).
AppConfiguration build_configuration(const std::vector<std::string>& args, const Environment& env,
                                     std::span<const embed::EmbeddedAsset> assets, const BuildSettings& settings);

}  // namespace norbela::app
