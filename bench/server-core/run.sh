#!/usr/bin/env bash
# Server core benchmark: a bare JSON answer of the same HTTP stack (the ceiling), then authenticated
# GET /api/me/roles, /api/dashboard/director and /api/notifications, 64 connections, with wrk on
# loopback; on SQLite, then on PostgreSQL. Prints requests/s, p99 latency and the ratio to the ceiling.
# Each engine is measured as served (repeated reads come from the kept answers) and with
# NORBELA_ANSWER_CACHE_MB=0 (every request reads the store).
# Settings: DURATION (default 10s), CONNECTIONS (64), NORBELA_BUILD_DIR.
DEFAULT_CONNECTIONS=64
source "$(dirname "$0")/../lib.sh"

# bench_engine NAME DATABASE_URL
bench_engine() {
  local name=$1 database=$2
  local data; data="$(mktemp -d /tmp/norbela-bench.XXXXXX)"
  local port; port="$(free_port)"
  local base="http://127.0.0.1:$port"
  export NORBELA_DATA_DIR="$data" NORBELA_DATABASE="${database:-sqlite:$data/norbela.db}"
  export NORBELA_LISTEN="127.0.0.1:$port" NORBELA_DEMO_PASSWORD="Bench-password-2026"
  "$SERVER" seed --demo >/dev/null 2>&1
  trap "rm -rf '$data'" RETURN
  for cache in 64 0; do
    bench_server "$name" "$base" "$data" "$cache"
  done
}

# bench_server NAME BASE DATA CACHE_MB: one server on the seeded data, the four routes.
bench_server() {
  local name=$1 base=$2 data=$3 cache=$4
  NORBELA_ANSWER_CACHE_MB="$cache" "$SERVER" serve --bench-route --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base")"

  echo
  echo "== $name, $(cache_mode "$cache") =="
  printf '%-28s %12s %10s %8s\n' "route" "req/s" "p99" "ratio"
  local ceiling=""
  for route in /api/_bench/bare /api/me/roles /api/dashboard/director /api/notifications; do
    local figures rps p50 p99
    figures="$(measure_route "$base$route" "$token")"
    read -r rps p50 p99 <<<"$figures"
    [ -z "$ceiling" ] && ceiling="$rps"
    local ratio; ratio="$(python3 -c "print(f'{$rps / $ceiling * 100:.0f}%')")"
    printf '%-28s %12s %10s %8s\n' "$route" "$rps" "$p99" "$ratio"
  done
}

if [ "${1:-}" = "--postgres-only" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi

echo "Banc d'essai du cœur du serveur : $CONNECTIONS connexions, $DURATION par route, $(nproc) cœurs."
echo "Objectifs : réponses authentifiées ≥ 60 % du plafond (route nue), p99 < 5 ms."
bench_engine "SQLite" ""
"$ROOT/scripts/with-postgres.sh" "$0" --postgres-only
