# Shared preamble of the server benchmarks. Sourced, not executed: sets ROOT, HERE, SERVER, DURATION and
# CONNECTIONS (the caller gives their defaults first) and checks the tools.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
SERVER="${NORBELA_BUILD_DIR:-$ROOT/build}/server/norbela-server"
DURATION="${DURATION:-10s}"
CONNECTIONS="${CONNECTIONS:-${DEFAULT_CONNECTIONS:-16}}"

if [ ! -x "$SERVER" ]; then
  echo "Serveur introuvable : $SERVER (construisez d'abord : cmake --build build --target norbela-server)" >&2
  exit 1
fi
command -v wrk >/dev/null || { echo "wrk est requis (paquet Debian wrk)" >&2; exit 1; }

free_port() { python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1]);s.close()'; }

# Waits until the server at $1 answers its health check (10 s at most).
wait_healthy() {
  for _ in $(seq 1 100); do curl -fsS "$1/api/health" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Le serveur $1 ne répond pas." >&2
  return 1
}
