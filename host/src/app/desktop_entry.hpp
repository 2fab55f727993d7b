// The desktop entry that registers norbela:// links (x-scheme-handler/norbela) with this executable.
#pragma once

#include <string>
#include <string_view>

#include "app/configuration.hpp"

namespace norbela::app {

// The entry's text with `Exec` pointing at `executable` (quoted as desktop entries require).
std::string desktop_entry_text(std::string_view executable);

// Writes $XDG_DATA_HOME/applications/norbela.desktop (default ~/.local/share) and makes it the
// handler of norbela:// links; when the executable belongs to an installation (<root>/bin/norbela),
// also copies <root>/share/icons into $XDG_DATA_HOME/icons. Returns the exit status; reports in
// French on standard error.
int install_desktop_entry(const Environment& env);

}  // namespace norbela::app
