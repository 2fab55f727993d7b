#!/usr/bin/env bash
# Installs the Debian packages Norbela needs to build, run and test.
# As root it installs what is missing; otherwise it prints the exact command and stops.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config git ca-certificates
  # server
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libsqlite3-dev libpq-dev postgresql libsodium-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-noto-color-emoji
  # server: spreadsheet imports (.xlsx = zip + XML)
  libexpat1-dev
  # host
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev libcurl4-openssl-dev libarchive-dev
  # releases: signing packages, and the update tests' signatures
  minisign
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev
  webkit2gtk-driver xvfb xauth dbus-daemon xdotool matchbox-window-manager chromium chromium-driver poppler-utils wrk python3 sqlite3
  # browser tests: reading the presence QR code from a screenshot
  zbar-tools
  # fuzz tests: clang with its libFuzzer runtime
  clang libclang-rt-14-dev
  # interface build
  nodejs npm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js may come from outside Debian's packages (a newer one already on the PATH): keep it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Paquets système manquants. Installez-les en tant que root :" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi

echo "Installation des paquets système : ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$cmd
