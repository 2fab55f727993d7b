/*
 * Checks that build_configuration combines arguments, an injected environment lookup, the embedded
 * asset list and build settings into one configuration. It also checks how launch options parse
 * deep links and produce restart arguments. Every test builds its environment from a map, so no
 * real variable is ever read. Invalid input to build_configuration must surface as
 * ConfigurationError, while parse_launch_options throws std::invalid_argument itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <span>

#include "app/configuration.hpp"
#include "app/launch_options.hpp"

namespace norbela::embedded {
// Only declared here; the tests need just the asset span it returns. An empty subspan of that span
// must be refused, so the full list has to hold the entry page.
std::span<const norbela::embed::EmbeddedAsset> fixture_assets();
}

namespace {

using namespace norbela::app;

// The lambda captures the map by value, so the lookup stays valid after the caller's map is gone.
// A name absent from the map reads as unset (std::nullopt), never as an empty string.
Environment env_of(std::map<std::string, std::string> values) {
  return [values](std::string_view name) -> std::optional<std::string> {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// The API address carries a trailing slash on purpose. The tests expect api_base without it, and
// the updater endpoint as api_base plus /releases/latest.json.
const BuildSettings kSettings{"http://127.0.0.1:8765/", "https://fonts.googleapis.com", "https://fonts.gstatic.com",
                              "cHVibGljLWtleQ=="};

TEST(Configuration, identity_window_and_policy) {
  // Only HOME is set, so the data and cache folders fall back to HOME/.local/share and
  // HOME/.cache, each with the package name appended.
  const auto config = build_configuration({}, env_of({{"HOME", "/home/ana"}}), norbela::embedded::fixture_assets(), kSettings);
  EXPECT_EQ(config.identity.product_name, "Norbela");
  EXPECT_EQ(config.identity.version, "0.2.0");
  EXPECT_EQ(config.identity.identifier, "com.quorat.norbela");
  EXPECT_EQ(config.identity.authors, "Quorat");
  EXPECT_EQ(config.identity.description, "Application de gestion scolaire Norbela");
  EXPECT_EQ(config.identity.package_name, "norbela");
  EXPECT_EQ(config.window.label, "main");
  EXPECT_EQ(config.window.title, "Norbela - Gestion complète de votre établissement scolaire !");
  EXPECT_EQ(config.window.width, 1440);
  EXPECT_EQ(config.window.height, 900);
  EXPECT_EQ(config.window.min_width, 1024);
  EXPECT_EQ(config.window.min_height, 700);
  EXPECT_FALSE(config.window.fullscreen);
  // The built address loses its trailing slash here, and it is the only extra origin expected in
  // the policy's connect-src list.
  EXPECT_EQ(config.api_base, "http://127.0.0.1:8765");
  EXPECT_EQ(config.updater.endpoint, "http://127.0.0.1:8765/releases/latest.json");
  EXPECT_EQ(config.updater.pubkey, "cHVibGljLWtleQ==");
  EXPECT_NE(config.content_security_policy.find("connect-src 'self' http://127.0.0.1:8765;"), std::string::npos);
  EXPECT_EQ(config.data_dir, "/home/ana/.local/share/norbela");
  EXPECT_EQ(config.cache_dir, "/home/ana/.cache/norbela");
  EXPECT_EQ(config.launch.route, "/");
  EXPECT_FALSE(config.launch.automation);
}

TEST(Configuration, profile_folders_from_xdg_or_test_override) {
  // The XDG variables win over HOME. The profile directory in the second call replaces both
  // folders with its data and cache subfolders, and it works with no HOME set at all.
  const auto xdg = build_configuration(
      {}, env_of({{"HOME", "/h"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}}),
      norbela::embedded::fixture_assets(), kSettings);
  EXPECT_EQ(xdg.data_dir, "/x/data/norbela");
  EXPECT_EQ(xdg.cache_dir, "/x/cache/norbela");
  const auto profile = build_configuration({}, env_of({{"NORBELA_PROFILE_DIR", "/tmp/p"}, {"NORBELA_AUTOMATION", "1"}}),
                                           norbela::embedded::fixture_assets(), kSettings);
  EXPECT_EQ(profile.data_dir, "/tmp/p/data");
  EXPECT_EQ(profile.cache_dir, "/tmp/p/cache");
  EXPECT_TRUE(profile.launch.automation);
}

TEST(Configuration, automation_alone_may_point_at_a_local_test_server) {
  const auto assets = norbela::embedded::fixture_assets();
  // Every call sets the same HOME and test-server URL, so the cases differ only in whether the
  // automation flag is present.
  const auto with = [&](std::map<std::string, std::string> env) {
    env["HOME"] = "/h";
    env["NORBELA_AUTOMATION_SERVER_URL"] = "http://127.0.0.1:40123/";
    return build_configuration({}, env_of(env), assets, kSettings);
  };
  const auto driven = with({{"NORBELA_AUTOMATION", "1"}});
  EXPECT_EQ(driven.api_base, "http://127.0.0.1:40123");
  EXPECT_NE(driven.content_security_policy.find("connect-src 'self' http://127.0.0.1:40123;"), std::string::npos);
  // The built port must disappear from the policy entirely, not merely sit next to the test
  // server's port.
  EXPECT_EQ(driven.content_security_policy.find("8765"), std::string::npos);
  // A normal launch keeps the built address, whatever its environment says.
  const auto normal = with({});
  EXPECT_EQ(normal.api_base, "http://127.0.0.1:8765");
  EXPECT_EQ(normal.content_security_policy.find("40123"), std::string::npos);
  // Only loopback addresses, even under automation.
  for (const char* url : {"https://api.example.org", "http://127.0.0.1.example.org:80", "http://10.0.0.2:8765",
                          "http://localhost:80/; script-src *", "http://127.0.0.1"}) {
    const auto env = env_of({{"HOME", "/h"}, {"NORBELA_AUTOMATION", "1"}, {"NORBELA_AUTOMATION_SERVER_URL", url}});
    EXPECT_THROW(build_configuration({}, env, assets, kSettings), ConfigurationError) << url;
  }
}

TEST(Configuration, failures_are_configuration_errors) {
  const auto home = env_of({{"HOME", "/h"}});
  const auto assets = norbela::embedded::fixture_assets();
  // Each case carries all four inputs, so one input can be broken while the other three stay
  // valid.
  struct Case {
    std::vector<std::string> args;
    Environment env;
    BuildSettings settings;
    std::span<const norbela::embed::EmbeddedAsset> assets;
  };
  // In order, the cases are: an unknown flag, a deep link with dot-dot segments, a profile folder
  // given as a relative path, an API address that is not a URL, a font origin carrying an extra
  // policy directive, and an empty asset list.
  const Case cases[] = {
      {{"--frobnicate"}, home, kSettings, assets},
      {{"norbela://../../etc"}, home, kSettings, assets},
      {{}, env_of({}), kSettings, assets},                                       // no HOME
      {{}, env_of({{"NORBELA_PROFILE_DIR", "relative"}}), kSettings, assets},
      {{}, home, {"not a url", "", "", ""}, assets},
      {{}, home, {"http://127.0.0.1:8765", "https://fonts.test/css; script-src *", "", ""}, assets},
      {{}, home, kSettings, assets.subspan(0, 0)},                               // no index.html
  };
  for (const auto& c : cases) EXPECT_THROW(build_configuration(c.args, c.env, c.assets, c.settings), ConfigurationError);
}

TEST(LaunchOptions, deep_links_and_flags) {
  struct Case {
    const char* link;
    std::optional<std::string> route;
  };
  const Case cases[] = {
      {"norbela://enseignant/dashboard", "/enseignant/dashboard"},
      {"norbela://reset-password/eyJhbGciOi.x-y_z", "/reset-password/eyJhbGciOi.x-y_z"},
      {"NORBELA://caisse/scolarites?page=2#haut", "/caisse/scolarites?page=2#haut"},
      {"norbela:///dashboard", "/dashboard"},
      {"norbela://", "/"},
      {"norbela://a/../b", std::nullopt},
      {"norbela://a/%2e%2e/b", std::nullopt},
      {"norbela://a\\b", std::nullopt},
      {"norbela://a b", std::nullopt},
      {"norbela://a\"onload=", std::nullopt},
      {"https://evil.test/", std::nullopt},
      {"app://localhost/x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(route_from_deep_link(c.link), c.route) << c.link;

  const auto options = parse_launch_options({"--automation", "norbela://reset-password/tok"}, false);
  EXPECT_TRUE(options.automation);
  EXPECT_EQ(options.route, "/reset-password/tok");
  EXPECT_EQ(app_url(options.route), "app://localhost/reset-password/tok");
  EXPECT_EQ(app_url("/"), "app://localhost/");
  EXPECT_TRUE(parse_launch_options({"--install-desktop-entry"}, false).install_desktop_entry);
  EXPECT_THROW(parse_launch_options({"norbela://x y"}, false), std::invalid_argument);
}

TEST(LaunchOptions, a_restart_keeps_the_options_but_never_replays_a_deep_link) {
  using Args = std::vector<std::string>;
  struct Case {
    Args launch;
    Args restart;
  };
  // Flags survive a restart, while every deep-link argument is dropped in either letter case. This
  // way a one-time link such as a password-reset token is never opened twice.
  const Case cases[] = {
      {{}, {}},
      {{"--automation"}, {"--automation"}},
      {{"norbela://reset-password/tok"}, {}},
      {{"--automation", "norbela://reset-password/tok"}, {"--automation"}},
      {{"NORBELA://caisse/scolarites", "--automation"}, {"--automation"}},
  };
  for (const auto& c : cases) EXPECT_EQ(restart_arguments(c.launch), c.restart) << c.launch.size();
}

}  // namespace
