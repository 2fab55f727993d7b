// The installed application on disk and its replacement.
//
// An installation is a folder <root> holding bin/norbela and share/norbela/version (the version it
// holds). It is replaced whole: the new tree is prepared in a work folder beside it
// (<parent>/.<root name>.update-XXXXXX), written to disk, then exchanged with <root> in one atomic
// rename. Whatever moment the process dies at, <root> holds either the old or the new version;
// work folders left behind are removed at the next check.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace norbela::updater {

inline constexpr std::string_view kExecutablePath = "bin/norbela";
inline constexpr std::string_view kVersionPath = "share/norbela/version";

struct Installation {
  std::filesystem::path root;
  std::filesystem::path executable;  // <root>/bin/norbela
};

// The file the running process was started from (resolved once at start: after an update it is gone).
std::filesystem::path running_executable();

// The installation `executable` belongs to, if it is the executable of one.
std::optional<Installation> find_installation(const std::filesystem::path& executable);

// True when this user may replace the installation (the folder and the one holding it are writable).
bool can_replace(const Installation& installation);

// A new empty work folder beside the installation. Throws UpdateError.
std::filesystem::path make_work_folder(const Installation& installation);

// Removes the work folders that earlier runs left behind (best effort).
void remove_work_folders(const Installation& installation);

// Throws UpdateError unless `tree` holds an executable bin/norbela and share/norbela/version equal to `version`.
void check_application_tree(const std::filesystem::path& tree, std::string_view version);

// Writes every file and folder of `tree` to the disk. Throws UpdateError.
void sync_tree(const std::filesystem::path& tree);

// Puts `staged` in place of the installation in one atomic exchange; `staged` then holds the
// previous version. Undoes the exchange when it cannot be made durable. Throws UpdateError; the
// installation is then unchanged.
void exchange_with_installation(const Installation& installation, const std::filesystem::path& staged);

}  // namespace norbela::updater
