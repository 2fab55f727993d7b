// What the self-update facility does on disk: safe extraction of a package, and the installation
// it replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "update_packages.hpp"
#include "updater/installation.hpp"
#include "updater/package_archive.hpp"
#include "updater/update_error.hpp"

namespace {

namespace fs = std::filesystem;
using namespace norbela::updater;
using namespace norbela::testing;
using Kind = TarEntry::Kind;

// Lists every entry under the folder, recursively, as paths relative to it. Tests use it to
// compare whole trees and to catch anything written in the wrong place.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

TEST(UpdatePackage, extracts_the_top_folder_with_plain_modes) {
  TempFolder temp;
  auto entries = application_entries("0.3.0");
  // These extra entries probe mode handling and links. A setuid bit and a world-writable mode must
  // be dropped, while links whose target stays inside the tree are kept. The ./ prefix on one name
  // is tolerated.
  entries.push_back({"norbela/share/setuid-tool", Kind::File, "x", 04755});
  entries.push_back({"norbela/share/writable", Kind::File, "x", 0666});
  entries.push_back({"norbela/share/current", Kind::Link, "norbela/version"});
  entries.push_back({"./norbela/share/up", Kind::Link, "../bin/norbela"});
  write_package(temp.path() / "p.tar.gz", entries);
  fs::create_directory(temp.path() / "out");
  // The archive's single top folder is stripped, so its contents land directly in out. The empty
  // braces use ExtractLimits' default limits.
  extract_package(temp.path() / "p.tar.gz", temp.path() / "out", {});

  const auto out = temp.path() / "out";
  EXPECT_EQ(names_in(out), (std::set<std::string>{"bin", "bin/norbela", "share", "share/norbela", "share/norbela/version",
                                                  "share/setuid-tool", "share/writable", "share/current", "share/up"}));
  EXPECT_EQ(read_file(out / "share/norbela/version"), "0.3.0\n");
  EXPECT_NO_THROW(check_application_tree(out, "0.3.0"));
  struct stat info {};
  // The executable keeps 0755 without its setuid bit, and other files become 0644 even when packed
  // as 0666.
  const std::pair<const char*, mode_t> modes[] = {
      {"bin/norbela", 0755}, {"share/norbela/version", 0644}, {"share/setuid-tool", 0755}, {"share/writable", 0644}};
  for (const auto& [name, mode] : modes) {
    ASSERT_EQ(::stat((out / name).c_str(), &info), 0) << name;
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and discards the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, mode) << name;
  }
}

TEST(UpdatePackage, refuses_every_entry_that_could_write_outside_or_is_not_a_plain_file) {
  struct Case {
    const char* what;
    std::vector<TarEntry> extra;
    const char* error;
  };
  TempFolder temp;
  const auto outside = temp.path() / "outside";
  // Each case adds hostile entries to an otherwise valid package. Errors are matched on a fragment
  // of the French message, so rewording the extractor's messages breaks these checks. Link targets
  // are judged against links already extracted: a chain through a link to . still counts as
  // leaving the folder, and a file whose path runs through a link is refused.
  const Case cases[] = {
      {"a .. path", {{"norbela/../../outside", Kind::File, "x"}}, "chemin interdit"},
      {"a hidden .. path", {{"norbela/share/../../../outside", Kind::File, "x"}}, "chemin interdit"},
      {"an absolute path", {{outside.string(), Kind::File, "x"}}, "chemin interdit"},
      {"a link to /", {{"norbela/root", Kind::Link, "/"}}, "sort du dossier"},
      {"a link above the folder", {{"norbela/share/up", Kind::Link, "../../outside"}}, "sort du dossier"},
      {"a link through another link",
       {{"norbela/here", Kind::Link, "."}, {"norbela/escape", Kind::Link, "here/.."}}, "sort du dossier"},
      {"a file written through a link",
       {{"norbela/here", Kind::Link, "."}, {"norbela/here/bin/extra", Kind::File, "x"}}, "écriture impossible"},
      {"a hard link", {{"norbela/share/hard", Kind::HardLink, "norbela/share/norbela/version"}}, "lien physique"},
      {"a fifo", {{"norbela/share/fifo", Kind::Fifo, ""}}, "type de fichier interdit"},
      {"a device", {{"norbela/share/null", Kind::Device, ""}}, "type de fichier interdit"},
      {"two top folders", {{"other/file", Kind::File, "x"}}, "un seul dossier"},
      {"a top-level file", {{"README", Kind::File, "x"}}, "un seul dossier"},
  };
  for (const auto& c : cases) {
    auto entries = application_entries("0.3.0");
    entries.insert(entries.end(), c.extra.begin(), c.extra.end());
    const auto package = temp.path() / "p.tar.gz";
    write_package(package, entries);
    const auto target = temp.path() / "target";
    // The target is recreated for each case so that leftovers from an earlier refusal cannot
    // affect the next one.
    fs::remove_all(target);
    fs::create_directory(target);
    try {
      extract_package(package, target, {});
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const UpdateError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.what << ": " << error.what();
    }
    // Beyond the error itself, nothing named outside may appear in the temp folder or next to it.
    // This catches a write that happened before the refusal.
    EXPECT_EQ(names_in(temp.path()).count("outside"), 0u) << c.what;
    EXPECT_FALSE(fs::exists(temp.path().parent_path() / "outside")) << c.what;
  }
}

TEST(UpdatePackage, refuses_packages_beyond_the_limits_and_what_is_not_a_package) {
  TempFolder temp;
  const auto package = temp.path() / "p.tar.gz";
  auto entries = application_entries("0.3.0");
  // The package holds more than five entries and over 4000 bytes of content. Each case lowers just
  // one limit, so each error is triggered on its own while the other limit stays at its default.
  entries.push_back({"norbela/share/big", Kind::File, std::string(4096, 'x')});
  write_package(package, entries);
  struct Case {
    ExtractLimits limits;
    const char* error;
  };
  for (const auto& c : {Case{{.max_bytes = 4000}, "trop volumineux"}, Case{{.max_entries = 5}, "trop de fichiers"}}) {
    fs::remove_all(temp.path() / "t");
    fs::create_directory(temp.path() / "t");
    try {
      extract_package(package, temp.path() / "t", c.limits);
      ADD_FAILURE() << c.error;
    } catch (const UpdateError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
  // Overwriting the package with plain text checks that an unreadable archive still raises
  // UpdateError and not some other exception.
  write_file(package, "not a tar at all");
  EXPECT_THROW(extract_package(package, temp.path() / "t", {}), UpdateError);
}

TEST(UpdateInstallation, is_recognised_by_its_executable_and_version_file) {
  TempFolder temp;
  install_application(temp.path() / "app", "0.2.0");
  write_file(temp.path() / "loose/bin/norbela", "x");
  struct Case {
    fs::path executable;
    bool found;
  };
  // Only an executable at bin/norbela under a root that also holds the version file counts as an
  // installation. The loose tree has only the executable, and the other paths are in the wrong
  // place or empty.
  for (const auto& c : {Case{temp.path() / "app/bin/norbela", true}, Case{temp.path() / "loose/bin/norbela", false},
                        Case{temp.path() / "app/norbela", false}, Case{temp.path() / "app/bin/other", false},
                        Case{fs::path(), false}}) {
    const auto installation = find_installation(c.executable);
    EXPECT_EQ(installation.has_value(), c.found) << c.executable;
    if (installation) {
      EXPECT_EQ(installation->root, temp.path() / "app");
      // A tree inside a writable temporary folder is expected to be replaceable.
      EXPECT_TRUE(can_replace(*installation));
    }
  }
}

TEST(UpdateInstallation, exchanges_the_whole_tree_at_once_and_removes_only_its_own_work_folders) {
  TempFolder temp;
  const auto root = temp.path() / "norbela";
  install_application(root, "0.2.0");
  const Installation installation{root, root / kExecutablePath};
  // The work folder is created in the installation's parent, so the new tree and the installed one
  // share a directory.
  const auto work = make_work_folder(installation);
  EXPECT_EQ(work.parent_path(), temp.path());
  install_application(work / "application", "0.3.0");
  sync_tree(work / "application");
  // After the exchange, the two trees have swapped places. The installation path holds the new
  // version, and the work folder holds the old one, which is why 0.2.0 is read there.
  exchange_with_installation(installation, work / "application");
  EXPECT_EQ(read_file(root / kVersionPath), "0.3.0\n");
  EXPECT_EQ(read_file(work / "application" / kVersionPath), "0.2.0\n");

  // These decoys sit close to a work-folder name: one has too short a suffix, one belongs to
  // another installation name, and one is a plain file rather than a folder. All three, and the
  // installation itself, must survive the cleanup.
  write_file(temp.path() / ".norbela.update-short/x", "kept: not a work folder name");
  write_file(temp.path() / ".other.update-abcdef/x", "kept: another installation's");
  write_file(temp.path() / ".norbela.update-zzzzzz", "kept: a file");
  remove_work_folders(installation);
  EXPECT_EQ(names_in(temp.path()).count(work.filename().string()), 0u);
  for (const char* kept : {".norbela.update-short", ".other.update-abcdef", ".norbela.update-zzzzzz", "norbela"})
    EXPECT_TRUE(fs::exists(temp.path() / kept)) << kept;
}

TEST(UpdateInstallation, a_tree_must_hold_the_executable_and_the_announced_version) {
  TempFolder temp;
  install_application(temp.path() / "ok", "0.3.0");
  EXPECT_NO_THROW(check_application_tree(temp.path() / "ok", "0.3.0"));
  // A version mismatch, an executable without execute permission and a missing executable are each
  // refused.
  EXPECT_THROW(check_application_tree(temp.path() / "ok", "0.4.0"), UpdateError);
  install_application(temp.path() / "not-executable", "0.3.0");
  fs::permissions(temp.path() / "not-executable/bin/norbela", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(check_application_tree(temp.path() / "not-executable", "0.3.0"), UpdateError);
  install_application(temp.path() / "no-executable", "0.3.0");
  fs::remove(temp.path() / "no-executable/bin/norbela");
  EXPECT_THROW(check_application_tree(temp.path() / "no-executable", "0.3.0"), UpdateError);
}

}  // namespace
