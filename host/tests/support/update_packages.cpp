/*
 * Builds the fixtures of the update tests. It makes unique temporary folders that are removed on
 * destruction, gzip pax tar packages written with libarchive from TarEntry lists, an installed
 * tree, whole-file reads and writes, and child processes started with posix_spawnp whose standard
 * output comes back through a pipe. application_entries feeds both write_package and
 * install_application, so a package and an installation of the same version hold the same files.
 * run and run_status drain the pipe before waitpid, so a child that writes a lot cannot block on a
 * full pipe.
 */
#include "update_packages.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace norbela::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp replaces the six X in place, which is why the pattern is a mutable string. canonical
  // resolves links in the temp path, so tests compare real paths.
  std::string pattern = (fs::temp_directory_path() / "norbela-update-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = fs::canonical(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Owner rights are added back first because a test may leave the folder unwritable, which would
  // make remove_all fail. Errors go into ec, so the destructor never throws.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::vector<TarEntry> application_entries(const std::string& version) {
  // The script appends its version and arguments to the start log only when NORBELA_TEST_START_LOG
  // is set and non-empty, then prints the version. A test can therefore tell which version started
  // and with what arguments.
  const std::string script = "#!/bin/sh\n"
                             "[ -n \"$NORBELA_TEST_START_LOG\" ] && echo \"" + version + " $*\" >> \"$NORBELA_TEST_START_LOG\"\n"
                             "echo " + version + "\n";
  return {
      {"norbela/", TarEntry::Kind::Folder, "", 0755},
      {"norbela/bin/", TarEntry::Kind::Folder, "", 0755},
      {"norbela/bin/norbela", TarEntry::Kind::File, script, 0755},
      {"norbela/share/", TarEntry::Kind::Folder, "", 0755},
      {"norbela/share/norbela/", TarEntry::Kind::Folder, "", 0755},
      {"norbela/share/norbela/version", TarEntry::Kind::File, version + "\n", 0644},
  };
}

void write_package(const fs::path& file, const std::vector<TarEntry>& entries) {
  // archive_write_free runs on every exit path, including the throws below.
  std::unique_ptr<archive, decltype(&archive_write_free)> out(archive_write_new(), archive_write_free);
  archive_write_add_filter_gzip(out.get());
  archive_write_set_format_pax_restricted(out.get());
  if (archive_write_open_filename(out.get(), file.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write package");
  for (const auto& e : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.path.c_str());
    archive_entry_set_perm(entry.get(), e.mode);
    // Every entry gets the same fixed modification time instead of the clock's.
    archive_entry_set_mtime(entry.get(), 1767225600, 0);
    switch (e.kind) {
      case TarEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.data.size()));
        break;
      case TarEntry::Kind::Folder: archive_entry_set_filetype(entry.get(), AE_IFDIR); break;
      // For Link, data is the symlink target. For HardLink, data names the earlier entry, and the
      // header is written as a regular file with no size.
      case TarEntry::Kind::Link:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.data.c_str());
        break;
      case TarEntry::Kind::HardLink:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), e.data.c_str());
        break;
      case TarEntry::Kind::Fifo: archive_entry_set_filetype(entry.get(), AE_IFIFO); break;
      case TarEntry::Kind::Device:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        // A character device with a fixed device number, for the hostile-entry cases.
        archive_entry_set_rdev(entry.get(), makedev(1, 3));
        break;
    }
    // A refused header throws with libarchive's own message.
    if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(out.get()));
    // Only files with content get a body; links, folders, fifos and devices have none.
    if (e.kind == TarEntry::Kind::File && !e.data.empty()) archive_write_data(out.get(), e.data.data(), e.data.size());
  }
  archive_write_close(out.get());
}

void install_application(const fs::path& root, const std::string& version) {
  for (const auto& e : application_entries(version)) {
    // Strips the leading "norbela", so "norbela/bin/norbela" lands at root/bin/norbela, and
    // "norbela/" maps to root itself.
    const auto path = root / fs::path(e.path).lexically_relative("norbela");
    if (e.kind == TarEntry::Kind::Folder) {
      fs::create_directories(path);
    } else {
      write_file(path, e.data);
      // Replaces the permissions with the entry mode; for example, 0755 makes the script
      // executable.
      fs::permissions(path, static_cast<fs::perms>(e.mode));
    }
  }
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& file, const std::string& content) {
  // Creates any missing parent folders and truncates an existing file.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
}

namespace {

// Starts `args`, its standard output into the returned pipe's read end (or -1 when `output` is false).
pid_t spawn(const std::vector<std::string>& args, int& output_fd) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output is duplicated onto the pipe's write end and the read end is
  // closed. The parent closes its write end right after spawning, so read_all sees end of file
  // once the child exits.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  // argv needs mutable char pointers, so the strings are copied. copy must outlive the
  // posix_spawnp call.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawnp searches PATH for argv[0] and passes this process's environment; no shell is
  // involved.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    throw std::runtime_error("cannot start " + args.front());
  }
  output_fd = pipe_fds[0];
  return pid;
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  // Reads until end of file or a read error, then closes the descriptor.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

}  // namespace

int run_status(const std::vector<std::string>& args) {
  int fd = -1;
  const pid_t pid = spawn(args, fd);
  // The output is read and discarded only so that the child never blocks on a full pipe before
  // waitpid.
  read_all(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Returns the raw wait status and does not throw on failure; callers decode it with the W
  // macros.
  return status;
}

std::string run(const std::vector<std::string>& args) {
  int fd = -1;
  const pid_t pid = spawn(args, fd);
  auto out = read_all(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Both a nonzero exit and death by a signal throw.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args.front() + " failed");
  return out;
}

}  // namespace norbela::testing
