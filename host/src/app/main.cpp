// norbela: the desktop host. Start-up, in order: build the configuration on the ContextBuildThread
// (8 MiB stack, joined), then open the window `main` and run the event loop.
#include <exception>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/configuration.hpp"
#include "app/desktop_entry.hpp"
#include "app/host.hpp"
#include "app/startup.hpp"

namespace norbela::embedded {
std::span<const norbela::embed::EmbeddedAsset> ui_assets();
}

int main(int argc, char** argv) {
  using namespace norbela::app;
  trace_startup("main");
  const std::vector<std::string> args(argv + 1, argv + argc);

  std::optional<AppConfiguration> config;
  std::string error;
  run_on_context_build_thread_or_abort([&] {
    try {
      config = build_configuration(args, process_environment(), norbela::embedded::ui_assets(),
                                   default_build_settings());
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  });
  if (!config) return report_configuration_failure(error, std::cerr);
  trace_startup("configuration built");

  if (config->launch.install_desktop_entry) return install_desktop_entry(process_environment());

  try {
    return run_host(*config, argc, argv);
  } catch (const std::exception& failure) {
    abort_running(failure.what());
  }
}
