// Safe extraction of an update package (a gzip-compressed tar holding one top-level folder).
#pragma once

#include <cstdint>
#include <filesystem>

namespace norbela::updater {

struct ExtractLimits {
  std::uint64_t max_bytes = std::uint64_t{2} << 30;  // total size of the files
  std::uint64_t max_entries = 100000;
};

// Extracts the content of the package's one top-level folder into the existing empty folder
// `target`. Refuses (UpdateError) absolute paths, ".." components, hard links, devices, fifos and
// sockets, symbolic links that lead outside `target`, more than one top-level folder, and packages
// beyond the limits. Nothing is written outside `target`; on failure `target` may hold a part of
// the package (the caller removes it). Modes keep only the owner's execute choice (0755 or 0644).
void extract_package(const std::filesystem::path& package, const std::filesystem::path& target,
                     const ExtractLimits& limits);

}  // namespace norbela::updater
