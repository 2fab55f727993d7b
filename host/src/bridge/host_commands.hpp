// The host's own commands and the process and resource facilities.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>

#include "bridge/command_bridge.hpp"

namespace norbela::bridge {

// Host-side objects the page refers to by number (the update objects of the self-update facility).
// Thread-safe.
class ResourceTable {
 public:
  template <typename T>
  std::uint32_t add(std::shared_ptr<T> resource) {
    return add_entry({std::move(resource), typeid(T)});
  }
  // The resource `rid` when it is a T, else nothing.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    const auto entry = find(rid);
    return entry && entry->type == typeid(T) ? std::static_pointer_cast<T>(entry->resource) : nullptr;
  }
  bool close(std::uint32_t rid);
  std::size_t size() const;

 private:
  struct Entry {
    std::shared_ptr<void> resource;
    std::type_index type;
  };
  std::uint32_t add_entry(Entry entry);
  std::optional<Entry> find(std::uint32_t rid) const;

  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, Entry> resources_;
};

// What the host commands do. Called on the main thread.
struct ProcessControl {
  std::function<void()> restart;         // end the loop, then start the installed executable again;
                                         // throws (the page gets the error) when it cannot
  std::function<void(int code)> exit;    // end the loop, then exit with `code`
  std::function<bool()> can_self_update; // whether this installation can replace itself
};

// An integer argument within [min, max], or nothing.
std::optional<std::int64_t> integer_arg(const json::object& args, std::string_view name, std::int64_t min,
                                        std::int64_t max);

// can_self_update, plugin:process|restart, plugin:process|exit, plugin:resources|close.
void register_host_commands(CommandBridge& bridge, ProcessControl process, std::shared_ptr<ResourceTable> resources);

}  // namespace norbela::bridge
