// What one launch of the executable asks for: its command line and environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norbela::app {

struct LaunchOptions {
  bool automation = false;             // --automation or NORBELA_AUTOMATION=1: WebDriver may drive it
  bool install_desktop_entry = false;  // --install-desktop-entry
  std::string route = "/";             // from a norbela://<route> deep link
};

// "norbela://reset-password/abc" -> "/reset-password/abc"; "norbela://" -> "/". Nothing for another
// scheme, a ".." segment, a backslash, or a character outside the URL's own alphabet.
std::optional<std::string> route_from_deep_link(std::string_view link);

// `args` without the program name. Throws std::invalid_argument for an unknown option or a bad link.
LaunchOptions parse_launch_options(const std::vector<std::string>& args, bool automation_from_environment);

// The arguments a restart passes on: the options, never a deep link (it was meant for one launch).
std::vector<std::string> restart_arguments(const std::vector<std::string>& args);

// The page address for a route: "/enseignant/dashboard" -> "app://localhost/enseignant/dashboard".
std::string app_url(std::string_view route);

}  // namespace norbela::app
