/*
 * Finds the installed tree from the running executable and replaces it whole. Work folders are
 * made in the folder holding the installation, so the final rename stays on one file system; a
 * staged tree inside one is checked by check_application_tree, flushed by sync_tree, then swapped
 * in by exchange_with_installation. work_prefix gives make_work_folder and remove_work_folders the
 * same name pattern.
 */
#include "updater/installation.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "updater/update_error.hpp"

namespace norbela::updater {

namespace fs = std::filesystem;

namespace {

// For root /opt/norbela this gives ".norbela.update-"; mkdtemp replaces the six X characters,
// which remove_work_folders counts on.
std::string work_prefix(const Installation& installation) {
  return "." + installation.root.filename().string() + ".update-";
}

std::string system_error(int error) { return std::strerror(error); }

void sync_path(const fs::path& path, bool directory) {
  // O_NOFOLLOW makes opening a symlink fail, which is why sync_tree skips them; errno is saved
  // before close can overwrite it.
  const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw UpdateError("écriture sur le disque impossible : " + path.string() + " (" + system_error(errno) + ")");
  const int status = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (status != 0) throw UpdateError("écriture sur le disque impossible : " + path.string() + " (" + system_error(error) + ")");
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  auto value = text.str();
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

}  // namespace

fs::path running_executable() {
  std::error_code ec;
  auto path = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : path;
}

std::optional<Installation> find_installation(const fs::path& executable) {
  // Only <root>/bin/norbela is accepted, and root must also hold the version file; an empty path
  // from a failed running_executable is refused here.
  if (executable.empty() || executable.filename() != "norbela" || executable.parent_path().filename() != "bin")
    return std::nullopt;
  const auto root = executable.parent_path().parent_path();
  std::error_code ec;
  if (!fs::is_regular_file(root / kVersionPath, ec)) return std::nullopt;
  return Installation{root, root / kExecutablePath};
}

bool can_replace(const Installation& installation) {
  // The parent must be writable because the work folder and the renames of root both happen in it.
  return ::access(installation.root.c_str(), W_OK) == 0 &&
         ::access(installation.root.parent_path().c_str(), W_OK) == 0 &&
         ::access(installation.executable.c_str(), X_OK) == 0;
}

fs::path make_work_folder(const Installation& installation) {
  auto pattern = (installation.root.parent_path() / (work_prefix(installation) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    throw UpdateError("dossier de travail impossible à créer près de " + installation.root.string() + " (" +
                      system_error(errno) + ")");
  return pattern;
}

void remove_work_folders(const Installation& installation) {
  const auto prefix = work_prefix(installation);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(installation.root.parent_path(), ec)) {
    const auto name = entry.path().filename().string();
    // Exact length, prefix and a real directory: other entries beside the installation, and
    // symlinks that merely match, are left alone.
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && entry.is_directory(ec) && !entry.is_symlink(ec))
      fs::remove_all(entry.path(), ec);
  }
}

void check_application_tree(const fs::path& tree, std::string_view version) {
  std::error_code ec;
  const auto executable = tree / kExecutablePath;
  const auto status = fs::symlink_status(executable, ec);
  // symlink_status refuses a symlinked executable or version file; the owner execute bit is
  // required.
  if (ec || !fs::is_regular_file(status) || (status.permissions() & fs::perms::owner_exec) == fs::perms::none)
    throw UpdateError("paquet de mise à jour refusé : " + std::string(kExecutablePath) + " manque");
  if (!fs::is_regular_file(fs::symlink_status(tree / kVersionPath, ec)) || read_text(tree / kVersionPath) != version)
    throw UpdateError("paquet de mise à jour refusé : il ne contient pas la version " + std::string(version));
}

void sync_tree(const fs::path& tree) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(tree, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink()) continue;
    sync_path(it->path(), it->is_directory());
  }
  if (ec) throw UpdateError("écriture sur le disque impossible : " + ec.message());
  sync_path(tree, true);
}

void exchange_with_installation(const Installation& installation, const fs::path& staged) {
  const auto& root = installation.root;
  // RENAME_EXCHANGE swaps both names in one step; these three errors mean the file system or
  // kernel lacks it, and any other error stops here.
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
      throw UpdateError("remplacement de l'application impossible (" + system_error(error) + ")");
    // A file system without atomic exchange: two renames, the first undone when the second fails.
    const auto previous = staged.parent_path() / "previous";
    if (::rename(root.c_str(), previous.c_str()) != 0)
      throw UpdateError("remplacement de l'application impossible (" + system_error(errno) + ")");
    // On success the old tree is then moved from previous into staged's name, so both paths leave
    // staged holding the previous version.
    if (::rename(staged.c_str(), root.c_str()) != 0) {
      const int second = errno;
      ::rename(previous.c_str(), root.c_str());
      throw UpdateError("remplacement de l'application impossible (" + system_error(second) + ")");
    }
    ::rename(previous.c_str(), staged.c_str());
  }
  // Both parent folders are flushed so the renames survive a crash; on failure the swap is
  // reversed, which also works after the two renames since both names exist again.
  try {
    sync_path(root.parent_path(), true);
    sync_path(staged.parent_path(), true);
  } catch (const UpdateError&) {
    ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE);
    throw;
  }
}

}  // namespace norbela::updater
