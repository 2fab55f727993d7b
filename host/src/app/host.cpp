#include "app/host.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bridge/bridge_script.hpp"
#include "bridge/command_bridge.hpp"
#include "bridge/host_commands.hpp"
#include "platform/platform.hpp"
#include "scheme/asset_server.hpp"
#include "updater/manifest.hpp"
#include "updater/test_overrides.hpp"
#include "updater/updater.hpp"

namespace norbela::app {

namespace {

platform::WindowSetup window_setup(const AppConfiguration& config, const scheme::EmbeddedAssetTable& table) {
  platform::WindowSetup setup;
  setup.application_id = std::string(config.identity.identifier);
  setup.application_name = std::string(config.identity.product_name);
  setup.version = std::string(config.identity.version);
  setup.title = std::string(config.window.title);
  setup.width = config.window.width;
  setup.height = config.window.height;
  setup.min_width = config.window.min_width;
  setup.min_height = config.window.min_height;
  setup.fullscreen = config.window.fullscreen;
  setup.start_url = app_url(config.launch.route);
  setup.user_script = bridge::bridge_script(config.api_base);
  // Start-up measurement (bench/host-start): one stderr line once the page's scripts have run.
  if (const char* trace = std::getenv("NORBELA_TRACE_STARTUP"); trace && *trace == '1')
    setup.user_script += "\ndocument.addEventListener('DOMContentLoaded', () => "
                        "window.webkit.messageHandlers.norbela_console.postMessage('startup: page scripts done'));";
  setup.languages = {"fr-FR", "fr"};
  setup.data_dir = config.data_dir;
  setup.cache_dir = config.cache_dir;
  if (const char* downloads = std::getenv("NORBELA_DOWNLOAD_DIR"); downloads && *downloads)
    setup.downloads_dir = downloads;
  setup.automation = config.launch.automation;
  // Tests and separate profiles run side by side; a normal launch hands its link to the running one.
  setup.single_instance = !config.launch.automation && std::getenv("NORBELA_PROFILE_DIR") == nullptr;
  if (const auto* icon = table.find("/favicons/web-app-manifest-192x192.png")) setup.icon_png = scheme::decompress(*icon);
  return setup;
}

updater::UpdaterOptions update_options(const AppConfiguration& config, const std::filesystem::path& executable) {
  updater::UpdaterOptions options;
  options.settings = config.updater;
  options.current_version = std::string(config.identity.version);
  options.platform_keys = updater::build_platform_keys();
  options.installation = updater::find_installation(executable);
  updater::apply_test_overrides(options);
  return options;
}

// Starts `executable` in place of this process, with the options of this launch but no deep link.
[[noreturn]] void restart_as(const std::filesystem::path& executable, int argc, char** argv) {
  auto args = restart_arguments(std::vector<std::string>(argv + 1, argv + argc));
  std::vector<char*> list{const_cast<char*>(executable.c_str())};
  for (auto& arg : args) list.push_back(arg.data());
  list.push_back(nullptr);
  execv(executable.c_str(), list.data());
  throw std::runtime_error("restart failed: " + executable.string() + ": " + std::strerror(errno));
}

}  // namespace

int run_host(const AppConfiguration& config, int argc, char** argv) {
  const scheme::EmbeddedAssetTable table(config.assets);
  scheme::AssetServer assets(table, config.content_security_policy);

  // Taken now: once an update has replaced the installation, this process's file is gone and the
  // restart starts the installed executable, the new version.
  const auto executable = updater::running_executable();
  const auto resources = std::make_shared<bridge::ResourceTable>();
  updater::Updater updater(update_options(config, executable), resources);
  const auto installation = updater::find_installation(executable);
  const auto restart_target = installation ? installation->executable : executable;

  bool restart = false;
  std::unique_ptr<platform::Application> application;
  bridge::CommandBridge bridge;
  bridge::register_host_commands(
      bridge,
      {.restart =
           [&] {
             if (restart_target.empty() || access(restart_target.c_str(), X_OK) != 0)
               throw std::runtime_error("redémarrage automatique impossible, fermez puis rouvrez l'application");
             restart = true;
             application->quit(0);
           },
       .exit = [&](int code) { application->quit(code); },
       .can_self_update = [&] { return updater.can_self_update(); }},
      resources);
  updater.register_commands(bridge);

  // A later launch with a deep link: show that route in the running window.
  auto router = [](const std::vector<std::string>& args) -> std::string {
    try {
      const auto options = parse_launch_options(args, false);
      return options.route == "/" ? std::string() : app_url(options.route);
    } catch (const std::invalid_argument&) {
      return {};
    }
  };

  application = platform::create_application(window_setup(config, table), assets, bridge, router);
  const int status = application->run(argc, argv);
  updater.shutdown();  // its workers answer through the page, which goes away with the application
  application.reset();

  if (restart) restart_as(restart_target, argc, argv);
  return status;
}

}  // namespace norbela::app
