// Drives the self-update facility the way the page does: commands on a CommandBridge, answers and
// channel messages read back from the scripts the host would run in the page.
#pragma once

#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/command_bridge.hpp"
#include "bridge/host_commands.hpp"
#include "updater/updater.hpp"

namespace norbela::testing {

class UpdateSession {
 public:
  struct Answer {
    bool ok = false;
    boost::json::value value;  // the answer, or the error text
    std::string error() const { return ok || !value.is_string() ? std::string() : std::string(value.as_string()); }
  };

  explicit UpdateSession(updater::UpdaterOptions options);
  ~UpdateSession();

  // Sends a command and waits for its answer (fails the wait after `timeout`).
  Answer invoke(const std::string& command, boost::json::object args = {},
                std::chrono::seconds timeout = std::chrono::seconds(30));
  // The messages received so far on channel `id`, in order.
  std::vector<boost::json::value> channel(std::uint64_t id);
  bool can_self_update() const { return updater_->can_self_update(); }

 private:
  class Page;
  std::unique_ptr<Page> page_;
  std::shared_ptr<bridge::ResourceTable> resources_;
  bridge::CommandBridge bridge_;
  std::unique_ptr<updater::Updater> updater_;
  std::uint64_t next_id_ = 1;
};

// An UpdaterOptions for an installation at `root`, allowing loopback HTTP.
updater::UpdaterOptions test_options(const std::string& endpoint, const std::string& pubkey,
                                     const std::string& root);

}  // namespace norbela::testing
