# Shared settings of the run, test and bench scripts. Sourced, not executed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}"
NORBELA_PORT="${NORBELA_PORT:-8765}"
NORBELA_SERVER_URL="${NORBELA_SERVER_URL:-http://127.0.0.1:$NORBELA_PORT}"
JOBS="${JOBS:-$(nproc)}"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1

step() { printf '\n==> %s\n' "$*"; }

# Installs what is missing (Debian packages, npm packages), builds the interface, then the host and
# the server. Parts already built are reused.
build_all() {
  "$ROOT/scripts/install-system-packages.sh"
  step "Paquets npm"
  if [ ! -f "$ROOT/client/node_modules/.package-lock.json" ] ||
     [ "$ROOT/client/package-lock.json" -nt "$ROOT/client/node_modules/.package-lock.json" ]; then
    (cd "$ROOT/client" && npm ci --no-audit --no-fund)
  fi
  step "Interface"
  if [ ! -f "$ROOT/client/dist/index.html" ] || [ -n "$(find "$ROOT/client" "$ROOT/assets" \
      -path "$ROOT/client/node_modules" -prune -o -path "$ROOT/client/dist" -prune -o \
      -path "$ROOT/client/e2e" -prune -o -path "$ROOT/client/test-results" -prune -o \
      -type f -newer "$ROOT/client/dist/index.html" -print -quit)" ]; then
    (cd "$ROOT/client" && npm run build)
  else
    echo "à jour"
  fi
  step "Hôte et serveur"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORBELA_SERVER_URL="$NORBELA_SERVER_URL" >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

# A free TCP port on the loopback interface.
free_port() {
  node -e "const s=require('net').createServer();s.listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"
}
