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
  local name=$1 database=$2 engine
  local data port base
  seeded_school server-core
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

# The stack's own cost: the smallest server of the same stack (bench/ceiling/beast_ceiling.cpp, one fixed
# answer, one io_context per thread) against the server's bare route and health check, same run.
bench_ceiling() {
  local dir; dir="$(mktemp -d /tmp/norbela-ceiling.XXXXXX)"
  trap "rm -rf '$dir'" RETURN
  c++ -std=c++20 -O2 -o "$dir/beast_ceiling" "$ROOT/bench/ceiling/beast_ceiling.cpp" -pthread
  local port; port="$(free_port)"
  "$dir/beast_ceiling" "$port" &
  local ceiling_pid=$!
  local sport; sport="$(free_port)"
  NORBELA_DATA_DIR="$dir" NORBELA_DATABASE="sqlite:$dir/norbela.db" NORBELA_LISTEN="127.0.0.1:$sport" \
    "$SERVER" serve --bench-route --no-access-log 2>"$dir/server.log" &
  local server_pid=$!
  trap "kill -TERM $ceiling_pid $server_pid 2>/dev/null || true; wait $ceiling_pid $server_pid 2>/dev/null || true; rm -rf '$dir'" RETURN
  wait_healthy "http://127.0.0.1:$sport"
  for _ in $(seq 1 100); do curl -fsS "http://127.0.0.1:$port/" >/dev/null 2>&1 && break; sleep 0.1; done
  echo
  echo "== Plafond de la pile HTTP (serveur Beast minimal) =="
  printf '%-28s %12s %10s %8s\n' "route" "req/s" "p99" "ratio"
  local ceiling=""
  local label url
  while read -r label url; do
    local rps p50 p99
    read -r rps p50 p99 <<<"$(measure_route "$url" none)"
    [ -z "$ceiling" ] && ceiling="$rps"
    printf '%-28s %12s %10s %8s\n' "$label" "$rps" "$p99" "$(python3 -c "print(f'{$rps / $ceiling * 100:.0f}%')")"
  done <<EOF
Beast-minimal http://127.0.0.1:$port/
/api/_bench/bare http://127.0.0.1:$sport/api/_bench/bare
/api/health http://127.0.0.1:$sport/api/health
EOF
}

# One process against two on the same cores: a kept route (GET /api/me/roles) served by one server,
# then by two servers of one thread each on the same database, each given half of the connections.
bench_processes() {
  local data; data="$(mktemp -d /tmp/norbela-bench-processes.XXXXXX)"
  local p1 p2; p1="$(free_port)"; p2="$(free_port)"
  export NORBELA_DATA_DIR="$data" NORBELA_DATABASE="sqlite:$data/norbela.db" NORBELA_DEMO_PASSWORD="Bench-password-2026"
  "$SERVER" seed --demo >/dev/null 2>&1
  NORBELA_LISTEN="127.0.0.1:$p1" "$SERVER" serve --no-access-log 2>"$data/one.log" &
  local one=$!
  trap "kill -TERM $one 2>/dev/null || true; wait $one 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "http://127.0.0.1:$p1"
  local token; token="$(sign_in "http://127.0.0.1:$p1")"
  local single; read -r single _ _ <<<"$(measure_route "http://127.0.0.1:$p1/api/me/roles" "$token")"
  kill -TERM $one; wait $one 2>/dev/null || true
  NORBELA_LISTEN="127.0.0.1:$p1" NORBELA_THREADS=1 "$SERVER" serve --no-access-log 2>"$data/a.log" &
  local a=$!
  NORBELA_LISTEN="127.0.0.1:$p2" NORBELA_THREADS=1 "$SERVER" serve --no-access-log 2>"$data/b.log" &
  local b=$!
  trap "kill -TERM $a $b 2>/dev/null || true; wait $a $b 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "http://127.0.0.1:$p1"; wait_healthy "http://127.0.0.1:$p2"
  local half=$(( CONNECTIONS / 2 )) ra rb
  CONNECTIONS=$half measure_route "http://127.0.0.1:$p1/api/me/roles" "$token" > "$data/ra" &
  local first=$!
  CONNECTIONS=$half measure_route "http://127.0.0.1:$p2/api/me/roles" "$token" > "$data/rb"
  wait $first
  read -r ra _ _ < "$data/ra"; read -r rb _ _ < "$data/rb"
  echo
  echo "== Un processus contre deux (GET /api/me/roles, réponses gardées, SQLite) =="
  printf 'un processus : %s req/s ; deux processus : %s req/s (%s + %s) ; un / deux : %s\n' "$single" \
    "$(python3 -c "print(round($ra + $rb))")" "$ra" "$rb" "$(python3 -c "print(f'{$single / ($ra + $rb) * 100:.0f}%')")"
}

if [ "${1:-}" = "--postgres-only" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi

echo "Banc d'essai du cœur du serveur : $CONNECTIONS connexions, $DURATION par route, $(nproc) cœurs."
echo "Objectifs : réponses authentifiées ≥ 60 % du plafond (route nue), p99 < 5 ms."
bench_ceiling
bench_processes
bench_engine "SQLite" ""
"$ROOT/scripts/with-postgres.sh" "$0" --postgres-only
