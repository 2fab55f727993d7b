/*
 * Checks download names suggested by the page and finds a free path for them; unique_download_path
 * takes the existence test as a parameter.
 */
#include "app/download_names.hpp"

namespace norbela::app {

std::optional<std::string> checked_download_name(std::string_view suggested) {
  if (suggested.empty() || suggested == "." || suggested == "..") return std::nullopt;
  for (const unsigned char c : suggested)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return std::nullopt;
  return std::string(suggested);
}

std::filesystem::path unique_download_path(const std::filesystem::path& folder, const std::string& name,
                                           const std::function<bool(const std::filesystem::path&)>& exists) {
  auto candidate = folder / name;
  if (!exists(candidate)) return candidate;
  // The last dot splits off the extension, but a leading dot does not: "a.tar.gz" gives "a.tar
  // (1).gz" and ".env" gives ".env (1)".
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  // Counts up with no limit until exists returns false.
  for (unsigned n = 1;; ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace norbela::app
