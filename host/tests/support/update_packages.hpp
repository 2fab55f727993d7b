// Test support for the self-update facility: temporary folders and update packages (gzip-compressed
// tars) with any entries, including the hostile ones a real packer would refuse to make.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace norbela::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TarEntry {
  enum class Kind { File, Folder, Link, HardLink, Fifo, Device };
  std::string path;
  Kind kind = Kind::File;
  std::string data;  // file content, or link target
  int mode = 0644;
};

// The installed tree of a version: norbela/bin/norbela (a script that appends "<version> <args>"
// to the file named by $NORBELA_TEST_START_LOG, then prints its version) and norbela/share/norbela/version.
std::vector<TarEntry> application_entries(const std::string& version);

void write_package(const std::filesystem::path& file, const std::vector<TarEntry>& entries);

// Lays out an installation of `version` (the same tree) in `root`.
void install_application(const std::filesystem::path& root, const std::string& version);

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& content);

// Runs a program (no shell) and answers its standard output; throws when it fails.
std::string run(const std::vector<std::string>& args);
// Runs a program (no shell) and answers its wait status.
int run_status(const std::vector<std::string>& args);

}  // namespace norbela::testing
