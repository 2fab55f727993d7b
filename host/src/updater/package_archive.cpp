/*
 * Extracts a gzip-compressed tar update package with libarchive, passing each entry from a reader
 * to a disk writer. extract_package checks every header (path parts through components, entry
 * type, one shared top folder, link target through link_stays_inside, a known size), drops the top
 * folder and rebuilds the path under the canonical target before writing. copy_data streams file
 * bodies and counts the bytes against the limit. After the writer closes, check_links resolves
 * every link on disk to catch chains that pass through other links. Each refusal throws
 * UpdateError through refuse.
 */
#include "updater/package_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "updater/update_error.hpp"

namespace norbela::updater {

namespace fs = std::filesystem;

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// Every refusal passes through here, so all messages share one prefix; [[noreturn]] lets callers
// use it as a guard with no return after it.
[[noreturn]] void refuse(const std::string& why) { throw UpdateError("paquet de mise à jour refusé : " + why); }

// libarchive may give no error text; the fixed fallback keeps the string concatenations in the
// callers from receiving a null pointer.
std::string error_of(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "erreur inconnue";
}

// The components of a relative archive path, without "." and empty ones; nothing for a path that
// is absolute or holds "..".
std::optional<std::vector<std::string>> components(std::string_view path) {
  // An empty path and a leading slash are refused at once; a trailing slash or doubled slashes
  // only produce empty parts, which are dropped below.
  if (path.empty() || path.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= reads the text after the last slash as a final part: "a/./b/" gives a and b, the
  // trailing empty part is dropped, and start ends at size + 1.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

// A link at `link` (components below the root) pointing at `target` stays inside the root when
// read without following other links.
bool link_stays_inside(const std::vector<std::string>& link, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  // depth counts folders below the root. The link's own folder is one less than its part count, so
  // below = [bin, run] starts at depth 1: "../x" reaches depth 0, while "../../x" is refused at
  // the second "..". below always has at least two parts here.
  std::size_t depth = link.size() - 1;  // the link's folder
  std::size_t start = 0;
  while (start <= target.size()) {
    auto end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    const auto part = target.substr(start, end - start);
    if (part == "..") {
      if (depth == 0) return false;
      --depth;
    } else if (!part.empty() && part != ".") {
      // A named part may itself be a link, and it is not resolved here; that is why check_links
      // runs after everything is written.
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// The comparison is purely lexical, so both paths must already be canonical. An empty relative
// path means the two paths share no base, and a leading ".." means the path lies above root.
bool inside(const fs::path& path, const fs::path& root) {
  const auto relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

// Followed for real once everything is written (a link may pass through another link).
void check_links(const fs::path& target) {
  // Resolved paths are canonical, so they are compared with the canonical root. weakly_canonical
  // accepts a dangling link whose tail does not exist, and any error from it refuses the package.
  // The iterator does not descend into linked folders, so each link is checked once, where it
  // stands.
  const auto root = fs::canonical(target);
  for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_symlink()) continue;
    std::error_code ec;
    const auto resolved = fs::weakly_canonical(it->path(), ec);
    if (ec || !(resolved == root || inside(resolved, root)))
      refuse("le lien « " + it->path().lexically_relative(target).string() + " » sort du dossier de l'application");
  }
}

// written accumulates across all entries, so max_bytes caps the whole package, not each file. The
// check runs before the write, so a block that crosses the limit is never written. offset is
// passed through so that each block lands at its position in the file.
void copy_data(archive* in, archive* out, std::uint64_t& written, const ExtractLimits& limits) {
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int status = archive_read_data_block(in, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return;
    if (status != ARCHIVE_OK) refuse("archive illisible (" + error_of(in) + ")");
    written += size;
    if (written > limits.max_bytes) refuse("contenu trop volumineux");
    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) refuse("écriture impossible (" + error_of(out) + ")");
  }
}

}  // namespace

void extract_package(const fs::path& package, const fs::path& target, const ExtractLimits& limits) {
  Reader in(archive_read_new(), archive_read_free);
  Writer out(archive_write_disk_new(), archive_write_free);
  if (!in || !out) refuse("mémoire insuffisante");
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  // SECURE_SYMLINKS and SECURE_NODOTDOT make libarchive also refuse to write through an existing
  // link or along a path holding "..". This adds to the checks below. ARCHIVE_EXTRACT_TIME keeps
  // the entry times.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  // 1 << 16 is the read block size, 65536 bytes.
  if (archive_read_open_filename(in.get(), package.c_str(), 1 << 16) != ARCHIVE_OK)
    refuse("archive illisible (" + error_of(in.get()) + ")");

  // Paths are checked above and then rebuilt under the real folder, which has no link in its path
  // (libarchive refuses to write through a link anywhere in the path).
  const auto root = fs::canonical(target);
  // The first entry with any parts fixes the top folder name, and every later entry must begin
  // with it.
  std::optional<std::string> top;
  std::uint64_t entries = 0, written = 0;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(in.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) refuse("archive illisible (" + error_of(in.get()) + ")");
    // The count comes before any check, so skipped "./" entries and the top folder entry both
    // count toward max_entries.
    if (++entries > limits.max_entries) refuse("trop de fichiers");

    const char* raw_path = archive_entry_pathname(entry);
    const std::string path = raw_path ? raw_path : "";
    const auto parts = components(path);
    if (!parts) refuse("chemin interdit « " + path + " »");
    // An entry such as "./" has no parts once "." is dropped, so it is skipped without being
    // written.
    if (parts->empty()) continue;  // "./"
    if (archive_entry_hardlink(entry)) refuse("lien physique interdit « " + path + " »");
    const auto type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) refuse("type de fichier interdit « " + path + " »");
    if (!top) top = parts->front();
    if (parts->front() != *top) refuse("le paquet doit contenir un seul dossier");
    // The top folder entry is only validated and never written: its content goes straight into
    // root.
    if (parts->size() == 1) {
      if (type != AE_IFDIR) refuse("le paquet doit contenir un seul dossier");
      continue;
    }
    const std::vector<std::string> below(parts->begin() + 1, parts->end());
    if (type == AE_IFLNK) {
      const char* link = archive_entry_symlink(entry);
      if (!link || !link_stays_inside(below, link)) refuse("le lien « " + path + " » sort du dossier de l'application");
    }
    // A negative size means the header gave none; a regular file must have one before its data is
    // copied.
    if (type == AE_IFREG && archive_entry_size(entry) < 0) refuse("taille inconnue « " + path + " »");

    fs::path destination = root;
    for (const auto& part : below) destination /= part;
    // The rebuilt absolute path replaces the entry name, so "app/bin/run" is written as
    // root/bin/run.
    archive_entry_set_pathname(entry, destination.c_str());
    // Links keep their mode. Folders get 0755. A file gets 0755 only if its owner execute bit 0100
    // was set, and 0644 otherwise. Group, other, setuid and sticky bits never carry over.
    if (type != AE_IFLNK) archive_entry_set_perm(entry, type == AE_IFDIR || (archive_entry_perm(entry) & 0100) ? 0755 : 0644);
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) refuse("écriture impossible (" + error_of(out.get()) + ")");
    // Only regular files carry data; folders and links have a header alone.
    if (type == AE_IFREG) copy_data(in.get(), out.get(), written, limits);
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) refuse("écriture impossible (" + error_of(out.get()) + ")");
  }
  // Closing lets libarchive apply its deferred folder settings, so it must come before the link
  // check.
  if (archive_write_close(out.get()) != ARCHIVE_OK) refuse("écriture impossible (" + error_of(out.get()) + ")");
  // An archive with no entries, or only "./" entries, never sets top and is refused here, after
  // everything that could be written has been written.
  if (!top) refuse("paquet vide");
  check_links(root);
}

}  // namespace norbela::updater
