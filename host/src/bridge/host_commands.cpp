/*
 * Implements the resource table, which hands out numeric ids for host objects, and the host's
 * built-in commands. The table stores each object as a shared_ptr<void> with its type_index, so
 * get<T> returns nothing for an id of another type. Every table access takes the mutex.
 * register_host_commands binds the ProcessControl callbacks and the shared table into handlers on
 * the bridge.
 */
#include "bridge/host_commands.hpp"

#include <limits>

namespace norbela::bridge {

std::uint32_t ResourceTable::add_entry(Entry entry) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and increase with each add, so closing a resource does not free its number for
  // the next add.
  const auto rid = next_++;
  resources_.emplace(rid, std::move(entry));
  return rid;
}

std::optional<ResourceTable::Entry> ResourceTable::find(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  const auto found = resources_.find(rid);
  if (found == resources_.end()) return std::nullopt;
  // Returns a copy of the entry, so its shared_ptr keeps the resource alive even if another thread
  // closes it after the lock is released.
  return found->second;
}

bool ResourceTable::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return resources_.erase(rid) > 0;
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return resources_.size();
}

std::optional<std::int64_t> integer_arg(const json::object& args, std::string_view name, std::int64_t min,
                                        std::int64_t max) {
  const auto* value = args.if_contains(name);
  if (!value) return std::nullopt;
  std::int64_t number;
  // A uint64 is narrowed only when it is no more than max. Every int64 goes on to the range check.
  // For example, with [0, 4294967295], both -1 and 5000000000 are int64 and fail that check.
  if (value->is_int64()) number = value->as_int64();
  else if (value->is_uint64() && value->as_uint64() <= static_cast<std::uint64_t>(max))
    number = static_cast<std::int64_t>(value->as_uint64());
  else return std::nullopt;
  if (number < min || number > max) return std::nullopt;
  return number;
}

void register_host_commands(CommandBridge& bridge, ProcessControl process, std::shared_ptr<ResourceTable> resources) {
  // Whether the update prompt may offer to install; any argument is ignored.
  bridge.add("can_self_update", [can = process.can_self_update](const json::object&, const Call& call) {
    call.resolve(can());
  });

  bridge.add("plugin:process|restart", [restart = process.restart](const json::object&, const Call& call) {
    restart();
    call.resolve(nullptr);
  });

  bridge.add("plugin:process|exit", [exit = process.exit](const json::object& args, const Call& call) {
    int code = 0;
    // An absent code means exit status 0. A present but invalid code rejects the call without
    // exiting.
    if (args.contains("code")) {
      const auto value = integer_arg(args, "code", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      if (!value) {
        call.reject("argument « code » invalide : un entier est attendu");
        return;
      }
      code = static_cast<int>(*value);
    }
    // The call is resolved before exit(code) runs, so the reply is queued while the loop is still
    // running.
    call.resolve(nullptr);
    exit(code);
  });

  bridge.add("plugin:resources|close", [resources](const json::object& args, const Call& call) {
    // The check allows 0, but no resource has that id because ids start at 1, so 0 is answered
    // with "ressource inconnue".
    const auto rid = integer_arg(args, "rid", 0, std::numeric_limits<std::uint32_t>::max());
    if (!rid) {
      call.reject("argument « rid » invalide : un entier positif est attendu");
      return;
    }
    if (!resources->close(static_cast<std::uint32_t>(*rid))) {
      call.reject("ressource inconnue : " + std::to_string(*rid));
      return;
    }
    call.resolve(nullptr);
  });
}

}  // namespace norbela::bridge
