// Names and places of files the page saves (an <a download="name"> of a blob, a server export).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace norbela::app {

// The name itself when it is a plain file name; nothing when it is empty, "." or "..", or holds a
// path separator, a NUL or another control character.
std::optional<std::string> checked_download_name(std::string_view suggested);

// A path in `folder` that does not exist yet: "releve.pdf", then "releve (1).pdf", "releve (2).pdf"...
std::filesystem::path unique_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& exists =
        [](const std::filesystem::path& p) { return std::filesystem::exists(p); });

}  // namespace norbela::app
