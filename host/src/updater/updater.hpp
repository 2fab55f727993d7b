// The self-update facility: its settings and its commands on the bridge.
#pragma once

#include <string>

#include "bridge/command_bridge.hpp"

namespace norbela::updater {

struct UpdaterSettings {
  std::string endpoint;  // https://<server host>/releases/latest.json
  std::string pubkey;    // Base64 of the minisign public-key text (build setting)
};

// Registers plugin:updater|check, |download, |install and |download_and_install. Until the
// facility is built they answer the error "mise à jour indisponible".
void register_updater_commands(bridge::CommandBridge& bridge, const UpdaterSettings& settings);

}  // namespace norbela::updater
