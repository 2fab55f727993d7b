#!/usr/bin/env bash
# Installs the desktop application for the current user: builds, lays the application out in
# PREFIX (default ~/.local/opt/norbela: a folder the user owns, so that the application can replace
# itself with newer signed versions), then adds its desktop entry, its icons and the norbela://
# link handler to the user's desktop.
source "$(dirname "$0")/lib.sh"
PREFIX="${1:-$HOME/.local/opt/norbela}"
build_all
step "Installation dans $PREFIX"
cmake --install "$BUILD_DIR" --prefix "$PREFIX" --strip >/dev/null
"$PREFIX/bin/norbela" --install-desktop-entry
