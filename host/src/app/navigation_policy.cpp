/*
 * Sorts a URI into one of the four NavigationTarget cases by case-insensitive prefix.
 */
#include "app/navigation_policy.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace norbela::app {

NavigationTarget classify_navigation(std::string_view uri) {
  // Only the first 32 characters are lowercased and compared, which is enough for every prefix
  // below.
  std::string lower{uri.substr(0, std::min<std::size_t>(uri.size(), 32))};
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto starts = [&](std::string_view prefix) { return std::string_view(lower).starts_with(prefix); };

  if (lower == "app://localhost" || starts("app://localhost/")) return NavigationTarget::App;
  if (starts("blob:app://localhost/") || starts("data:") || lower == "about:blank" || lower == "about:srcdoc")
    return NavigationTarget::AppDocument;
  if (starts("http://") || starts("https://") || starts("mailto:") || starts("tel:"))
    return NavigationTarget::External;
  return NavigationTarget::Refused;
}

}  // namespace norbela::app
