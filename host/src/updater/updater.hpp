// The self-update facility: its settings and its commands on the bridge.
//
//   plugin:updater|check                 -> {rid, currentVersion, version, date, body, rawJson} or null
//   plugin:updater|download_and_install  {rid, onEvent} -> null once the new version is in place
//   plugin:updater|download              {rid, onEvent} -> the rid of the verified package
//   plugin:updater|install               {updateRid, bytesRid} -> null
// Progress on the channel onEvent: {"event":"Started","data":{"contentLength"?}}, any number of
// {"event":"Progress","data":{"chunkLength"}}, then {"event":"Finished"}.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/command_bridge.hpp"
#include "bridge/host_commands.hpp"
#include "updater/installation.hpp"
#include "updater/package_archive.hpp"

namespace norbela::updater {

struct UpdaterSettings {
  std::string endpoint;  // https://<server host>/releases/latest.json
  std::string pubkey;    // Base64 of the minisign public-key text (build setting)
};

// The moments of an installation, in order (tests stop the process at each one).
enum class InstallStep { Downloaded, Verified, Extracted, Synced, Exchanged };

struct UpdaterOptions {
  UpdaterSettings settings;
  std::string current_version;
  std::vector<std::string> platform_keys;
  std::optional<Installation> installation;  // none: this copy cannot replace itself
  bool allow_loopback_http = false;           // test builds only
  std::chrono::seconds stall{60};
  std::uint64_t max_manifest_bytes = 1 << 20;
  std::uint64_t max_package_bytes = std::uint64_t{512} << 20;
  ExtractLimits extract;
  std::function<void(InstallStep)> on_step;
};

class Updater {
 public:
  Updater(UpdaterOptions options, std::shared_ptr<bridge::ResourceTable> resources);
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Registers the four plugin:updater commands.
  void register_commands(bridge::CommandBridge& bridge);
  // True when this installation can replace itself.
  bool can_self_update() const;
  // Stops the transfers under way and waits for every command to finish (before the page goes away).
  void shutdown();

 private:
  struct Release;
  struct Package;

  void run_in_background(const bridge::Call& call, std::function<void()> work);
  void check(const bridge::Call& call);
  std::shared_ptr<Package> download(const Release& release, const std::optional<bridge::Channel>& events);
  void install(const Release& release, Package& package);
  template <typename T>
  std::shared_ptr<T> resource(const bridge::json::object& args, std::string_view name) const;
  void step(InstallStep step) const;

  UpdaterOptions options_;
  std::shared_ptr<bridge::ResourceTable> resources_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> busy_{false};
  std::atomic<bool> installed_{false};
  std::atomic<bool> swept_{false};
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex workers_mutex_;
  std::vector<Worker> workers_;
};

}  // namespace norbela::updater
