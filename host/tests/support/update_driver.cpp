// norbela_update_driver: runs one update the way the page does (check, then download_and_install)
// against an installation, outside any window. Used by the end-to-end test (which stops it at each
// step of the installation) and by bench/update.
//
//   norbela_update_driver --endpoint URL --pubkey KEY --root FOLDER [--crash-at STEP] [--stall SECONDS]
//
// STEP: downloaded, verified, extracted, synced or exchanged (the process kills itself there).
// Prints "installed <version>" or "up to date"; a refusal is printed on standard error (status 1).
#include <csignal>
#include <iostream>
#include <map>
#include <string>

#include "update_session.hpp"

using norbela::updater::InstallStep;

int main(int argc, char** argv) {
  std::map<std::string, std::string> flags;
  for (int i = 1; i + 1 < argc; i += 2) flags[argv[i]] = argv[i + 1];
  if (!flags.contains("--endpoint") || !flags.contains("--pubkey") || !flags.contains("--root")) {
    std::cerr << "usage: norbela_update_driver --endpoint URL --pubkey KEY --root FOLDER [--crash-at STEP] [--stall S]\n";
    return 2;
  }
  auto options = norbela::testing::test_options(flags["--endpoint"], flags["--pubkey"], flags["--root"]);
  if (flags.contains("--stall")) options.stall = std::chrono::seconds(std::stoi(flags["--stall"]));
  if (flags.contains("--crash-at")) {
    static const std::map<std::string, InstallStep> steps = {
        {"downloaded", InstallStep::Downloaded}, {"verified", InstallStep::Verified},
        {"extracted", InstallStep::Extracted},   {"synced", InstallStep::Synced},
        {"exchanged", InstallStep::Exchanged}};
    const auto crash = steps.at(flags["--crash-at"]);
    options.on_step = [crash](InstallStep step) {
      if (step == crash) std::raise(SIGKILL);
    };
  }
  norbela::testing::UpdateSession session(std::move(options));
  const auto offer = session.invoke("plugin:updater|check");
  if (!offer.ok) {
    std::cerr << offer.error() << '\n';
    return 1;
  }
  if (offer.value.is_null()) {
    std::cout << "up to date\n";
    return 0;
  }
  const auto& fields = offer.value.as_object();
  const auto installed = session.invoke("plugin:updater|download_and_install",
                                        {{"rid", fields.at("rid")}, {"onEvent", 1}}, std::chrono::seconds(600));
  if (!installed.ok) {
    std::cerr << installed.error() << '\n';
    return 1;
  }
  std::cout << "installed " << std::string(fields.at("version").as_string()) << '\n';
  return 0;
}
