#pragma once
#include <optional>
#include <string>

#include "store/store.hpp"

namespace norbela::core {
// Adds a notification for a user, in the caller's transaction. `link`, when given, must be an
// application path ("/inscriptions/12"); anything else (an absolute address...) is dropped.
void notifyUser(store::Connection& db, std::int64_t userId, const std::string& type, const std::string& title,
                const std::string& message, const std::optional<std::string>& link, std::int64_t now);
bool isApplicationPath(const std::string& link);
}  // namespace norbela::core
