# Shared preamble of the server benchmarks. Sourced, not executed: sets ROOT, HERE, SERVER, DURATION and
# CONNECTIONS (the caller gives their defaults first), checks the tools, and gives the helpers below.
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

# sql ENGINE DATABASE QUERY: one value, through sqlite3 or psql.
sql() {
  if [ "$1" = sqlite ]; then sqlite3 "${2#sqlite:}" "$3"; else psql -qtA "$2" -c "$3"; fi
}

# seeded_school LABEL: inside a bench_engine that declares the locals database (the PostgreSQL URL, empty
# for SQLite), data, port, base and engine: fills them (a fresh data folder /tmp/norbela-bench-LABEL.*, a
# free port, "sqlite" or "postgres" and the database URL), exports the server's settings and seeds the
# demo school.
seeded_school() {
  data="$(mktemp -d "/tmp/norbela-bench-$1.XXXXXX")"
  port="$(free_port)"
  base="http://127.0.0.1:$port"
  engine=postgres
  if [ -z "$database" ]; then engine=sqlite database="sqlite:$data/norbela.db"; fi
  export NORBELA_DATA_DIR="$data" NORBELA_DATABASE="$database"
  export NORBELA_LISTEN="127.0.0.1:$port" NORBELA_DEMO_PASSWORD="Bench-password-2026"
  "$SERVER" seed --demo >/dev/null 2>&1
}

# Waits until the server at $1 answers its health check (10 s at most).
wait_healthy() {
  for _ in $(seq 1 100); do curl -fsS "$1/api/health" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Le serveur $1 ne répond pas." >&2
  return 1
}

# sign_in BASE [E-MAIL]: signs in on BASE as a demo account (the director by default, with the
# benchmarks' demo password) and prints the access token.
sign_in() {
  curl -fsS -X POST "$1/api/login" -H 'Content-Type: application/json' \
    -d "{\"username\":\"${2:-directeur@lauriers.test}\",\"password\":\"Bench-password-2026\"}" |
    python3 -c 'import sys,json;print(json.load(sys.stdin)["token"])'
}

# measure_route URL TOKEN: one warm-up request, then wrk with $CONNECTIONS for $DURATION; prints
# "req/s p50 p99". Any non-2xx answer fails the run.
measure_route() {
  local url=$1 token=$2 out
  curl -fsS "$url" -H "Authorization: Bearer $token" >/dev/null  # steady state is what is measured
  out="$(wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency -H "Authorization: Bearer $token" \
    -H 'Accept: application/ld+json' "$url")"
  if echo "$out" | grep -q 'Non-2xx'; then
    echo "Réponses en erreur sur $url :" >&2
    echo "$out" >&2
    return 1
  fi
  echo "$(echo "$out" | awk '/Requests\/sec/ {print $2}') $(echo "$out" | awk '$1 == "50%" {print $2}')" \
    "$(echo "$out" | awk '$1 == "99%" {print $2}')"
}

# Answer-cache mode of a server run, as printed in the headings ("0" MiB = every request reads the store).
cache_mode() { [ "$1" = 0 ] && echo "sans cache" || echo "réponses gardées"; }
