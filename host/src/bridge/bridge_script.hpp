// The script injected at document start in every app page: the bridge object and the API base.
#pragma once

#include <string>
#include <string_view>

namespace norbela::bridge {

inline constexpr std::string_view kMessageHandlerName = "norbela";
inline constexpr std::string_view kConsoleHandlerName = "norbela_console";

// Defines window.__NORBELA__ (invoke, channel, unchannel) and window.__NORBELA_API_BASE__, and
// forwards the page's console warnings/errors and uncaught errors to the host's standard error.
std::string bridge_script(std::string_view api_base);

}  // namespace norbela::bridge
