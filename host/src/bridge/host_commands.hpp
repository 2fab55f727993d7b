// The host's own commands and the process and resource facilities.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "bridge/command_bridge.hpp"

namespace norbela::bridge {

// Host-side objects the page refers to by number (the update object of the self-update facility).
// Thread-safe.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<void> resource);
  bool close(std::uint32_t rid);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<void>> resources_;
};

// What the process commands do. Both are called on the main thread.
struct ProcessControl {
  std::function<void()> restart;         // end the loop, then start the same executable again
  std::function<void(int code)> exit;    // end the loop, then exit with `code`
};

// can_self_update, plugin:process|restart, plugin:process|exit, plugin:resources|close.
void register_host_commands(CommandBridge& bridge, ProcessControl process, std::shared_ptr<ResourceTable> resources);

}  // namespace norbela::bridge
