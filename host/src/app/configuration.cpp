/*
 * Turns the command line, the environment, the embedded interface and the build settings into one
 * AppConfiguration, throwing ConfigurationError at the first unusable value. Launch options are
 * read first, because the automation flag decides whether a test server may replace the built
 * server URL. That server's origin then feeds the content security policy and the update manifest
 * address. Profile folders come from NORBELA_PROFILE_DIR, or else from the XDG variables with a
 * HOME fallback.
 */
#include "app/configuration.hpp"

#include <algorithm>
#include <cstdlib>

#include "build_settings.hpp"
#include "scheme/content_security_policy.hpp"

namespace norbela::app {

BuildSettings default_build_settings() {
  return {std::string(build_settings::kServerUrl), std::string(build_settings::kFontStyleHost),
          std::string(build_settings::kFontFileHost), std::string(build_settings::kUpdatePublicKey)};
}

Environment process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // An empty variable counts as unset, so XDG_DATA_HOME= behaves as if it were absent.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
}

namespace {

// True for "http://127.0.0.1:<port>", "http://localhost:<port>" and "http://[::1]:<port>".
bool loopback_origin(const std::string& origin) {
  for (std::string_view host : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
    if (!origin.starts_with(host)) continue;
    const auto port = std::string_view(origin).substr(host.size());
    return !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos;
  }
  return false;
}

// $<xdg_variable>/norbela, else $HOME/<fallback>/norbela.
std::string user_folder(const Environment& env, std::string_view xdg_variable, std::string_view fallback) {
  // A relative XDG value is ignored: with XDG_DATA_HOME unset and HOME=/home/u, the result is
  // /home/u/.local/share/norbela.
  if (auto base = env(xdg_variable); base && base->starts_with('/')) return *base + "/norbela";
  const auto home = env("HOME");
  if (!home) throw ConfigurationError("dossier personnel inconnu (HOME n'est pas défini)");
  return *home + "/" + std::string(fallback) + "/norbela";
}

}  // namespace

AppConfiguration build_configuration(const std::vector<std::string>& args, const Environment& env,
                                     std::span<const embed::EmbeddedAsset> assets, const BuildSettings& settings) {
  AppConfiguration config;
  try {
    // Automation is on when NORBELA_AUTOMATION is exactly "1" or when --automation is given. An
    // argument error becomes a ConfigurationError, so the caller handles a single type.
    config.launch = parse_launch_options(args, env("NORBELA_AUTOMATION") == "1");
  } catch (const std::invalid_argument& error) {
    throw ConfigurationError(error.what());
  }

  // Tests driving the window start their own server on a free port: under automation only, a
  // loopback address may replace the built one (the policy then admits that server instead).
  std::string server_url = settings.server_url;
  if (const auto test_server = env("NORBELA_AUTOMATION_SERVER_URL"); test_server && config.launch.automation) {
    std::string bare = *test_server;
    while (bare.ends_with('/')) bare.pop_back();
    // The address without its trailing slashes must equal its own origin and be loopback. The kept
    // value still has its slashes; they are removed below with api_base.
    if (scheme::origin_of(bare) != bare || !loopback_origin(bare))
      throw ConfigurationError("NORBELA_AUTOMATION_SERVER_URL doit être une adresse locale (http://127.0.0.1:PORT) : « " +
                               *test_server + " »");
    server_url = *test_server;
  }
  const auto origin = scheme::origin_of(server_url);
  if (origin.empty()) throw ConfigurationError("adresse du serveur invalide : « " + server_url + " »");
  config.api_base = server_url;
  while (config.api_base.ends_with('/')) config.api_base.pop_back();

  // An empty font host passes; any other must be a bare origin.
  for (const auto& host : {settings.font_style_host, settings.font_file_host})
    if (!host.empty() && scheme::origin_of(host) != host)
      throw ConfigurationError("hôte du service de polices invalide : « " + host + " »");
  config.content_security_policy =
      scheme::content_security_policy({origin, settings.font_style_host, settings.font_file_host});
  // The manifest address is built on the origin, not on api_base.
  config.updater = {origin + "/releases/latest.json", settings.update_pubkey};

  if (auto profile = env("NORBELA_PROFILE_DIR")) {
    if (!profile->starts_with('/')) throw ConfigurationError("NORBELA_PROFILE_DIR doit être un chemin absolu");
    config.data_dir = *profile + "/data";
    config.cache_dir = *profile + "/cache";
  } else {
    config.data_dir = user_folder(env, "XDG_DATA_HOME", ".local/share");
    config.cache_dir = user_folder(env, "XDG_CACHE_HOME", ".cache");
  }

  // The span does not own the assets, so they must outlive the configuration.
  if (std::none_of(assets.begin(), assets.end(), [](const auto& a) { return a.path == "/index.html"; }))
    throw ConfigurationError("l'interface intégrée n'a pas de /index.html");
  config.assets = assets;
  return config;
}

}  // namespace norbela::app
