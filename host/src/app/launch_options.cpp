#include "app/launch_options.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace norbela::app {

namespace {

constexpr std::string_view kDeepLinkScheme = "norbela:";

bool url_character(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~/?#=&%+:@!$'()*,;").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> route_from_deep_link(std::string_view link) {
  if (link.size() < kDeepLinkScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kDeepLinkScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(link[i])) != kDeepLinkScheme[i]) return std::nullopt;
  auto rest = link.substr(kDeepLinkScheme.size());
  while (rest.starts_with('/')) rest.remove_prefix(1);
  for (const char c : rest)
    if (!url_character(c)) return std::nullopt;
  // No ".." segment (plain or percent-encoded) in the path part.
  const auto path = rest.substr(0, rest.find_first_of("?#"));
  // Walks every slash-separated segment, including an empty last one; "a/../b" stops at "..".
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto segment = path.substr(start, end - start);
    if (segment == ".." || segment == "%2e%2e" || segment == "%2E%2E" || segment == ".%2e" || segment == "%2e." ||
        segment == ".%2E" || segment == "%2E.")
      return std::nullopt;
    start = end + 1;
  }
  return "/" + std::string(rest);
}

LaunchOptions parse_launch_options(const std::vector<std::string>& args, bool automation_from_environment) {
  LaunchOptions options;
  // Arguments can only turn automation on, never off.
  options.automation = automation_from_environment;
  for (const auto& arg : args) {
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--install-desktop-entry") {
      options.install_desktop_entry = true;
    } else if (auto route = route_from_deep_link(arg)) {
      // The last valid link wins. A bad argument starting with lowercase "norbela:" is reported as
      // a bad link; any other bad argument, including one with an uppercase scheme, is reported as
      // unknown.
      options.route = std::move(*route);
    } else if (arg.starts_with(kDeepLinkScheme)) {
      throw std::invalid_argument("lien norbela:// invalide : " + arg);
    } else {
      throw std::invalid_argument("argument inconnu : " + arg);
    }
  }
  return options;
}

std::vector<std::string> restart_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (const auto& arg : args)
    if (arg == "--automation") kept.push_back(arg);
  return kept;
}

std::string app_url(std::string_view route) {
  std::string url = "app://localhost";
  if (!route.starts_with('/')) url += '/';
  url += route;
  return url;
}

}  // namespace norbela::app
