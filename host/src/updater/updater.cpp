#include "updater/updater.hpp"

namespace norbela::updater {

void register_updater_commands(bridge::CommandBridge& bridge, const UpdaterSettings&) {
  for (const char* name : {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
                           "plugin:updater|download_and_install"}) {
    bridge.add(name, [](const bridge::json::object&, const bridge::Call& call) {
      call.reject("mise à jour indisponible");
    });
  }
}

}  // namespace norbela::updater
