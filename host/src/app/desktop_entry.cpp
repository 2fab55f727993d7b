/*
 * Registers the running executable as the desktop handler of norbela: links. The executable is
 * found through /proc/self/exe, and the installation's icons are copied when it sits in a bin
 * folder. norbela.desktop is then written, and update-desktop-database and xdg-mime are run. The
 * result is 1 only for an unknown executable path, an unknown home folder or an unwritable entry;
 * failures of the helper programs are reported or ignored.
 */
#include "app/desktop_entry.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

extern char** environ;

namespace norbela::app {

namespace {

std::string quoted(std::string_view executable) {
  std::string out = "\"";
  for (const char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
    out += c;
  }
  return out + "\"";
}

// Runs a program found on PATH without a shell; true when it exits with 0.
bool run_program(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawnp searches PATH for argv[0]. A spawn error gives false, and so does any exit other
  // than a normal exit with status 0.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string desktop_entry_text(std::string_view executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Norbela\n"
         "Comment=Application de gestion scolaire Norbela\n"
         "Exec=" +
         quoted(executable) +
         " %u\n"
         "Icon=norbela\n"
         "Terminal=false\n"
         "Categories=Office;Education;\n"
         "MimeType=x-scheme-handler/norbela;\n"
         "StartupWMClass=norbela\n";
}

int install_desktop_entry(const Environment& env) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cerr << "norbela: chemin de l'exécutable introuvable : " << ec.message() << '\n';
    return 1;
  }
  fs::path folder;
  // XDG_DATA_HOME counts only when it is absolute; otherwise HOME/.local/share is used.
  if (auto data = env("XDG_DATA_HOME"); data && data->starts_with('/')) folder = *data;
  else if (auto home = env("HOME")) folder = fs::path(*home) / ".local/share";
  else {
    std::cerr << "norbela: dossier personnel inconnu (HOME n'est pas défini)\n";
    return 1;
  }
  // The icons of the installation, where the desktop looks for "Icon=norbela".
  const auto icons = executable.parent_path().parent_path() / "share/icons";
  // Icons are copied only for an installed layout, such as /opt/n/bin/norbela with
  // /opt/n/share/icons. A copy error is reported and the icon cache is not refreshed, but
  // installation goes on.
  if (executable.parent_path().filename() == "bin" && fs::is_directory(icons, ec)) {
    fs::create_directories(folder / "icons", ec);
    fs::copy(icons, folder / "icons", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) std::cerr << "norbela: icônes non copiées : " << ec.message() << '\n';
    else run_program({"gtk-update-icon-cache", "-q", "-t", (folder / "icons/hicolor").string()});
  }
  folder /= "applications";
  // The error here is not checked; a folder that cannot be created shows up as the write failure
  // below.
  fs::create_directories(folder, ec);
  const auto file = folder / "norbela.desktop";
  {
    std::ofstream out(file, std::ios::trunc);
    out << desktop_entry_text(executable.string());
    if (!out.flush()) {
      std::cerr << "norbela: impossible d'écrire " << file << '\n';
      return 1;
    }
  }
  run_program({"update-desktop-database", folder.string()});
  const bool registered = run_program({"xdg-mime", "default", "norbela.desktop", "x-scheme-handler/norbela"});
  std::cerr << "norbela: entrée de bureau installée : " << file.string() << '\n';
  // A failing xdg-mime still returns 0, since the entry itself was written.
  if (!registered)
    std::cerr << "norbela: xdg-mime est absent ; les liens norbela:// seront associés à la prochaine mise à jour "
                 "du bureau\n";
  return 0;
}

}  // namespace norbela::app
