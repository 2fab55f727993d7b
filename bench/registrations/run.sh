#!/usr/bin/env bash
# Registration list benchmark: 100,000 registrations are added to the demo school (generate.sql.sh),
# then with wrk at 16 connections on loopback, every request read from the store
# (NORBELA_ANSWER_CACHE_MB=0): page 1, a middle page, the last page, a search, a class filter and a
# status filter on a middle page, against the bare answer /api/health; on SQLite, then on PostgreSQL.
# Target: p99 < 20 ms on both engines. Settings: DURATION (default 10s), CONNECTIONS (16),
# NORBELA_BUILD_DIR.
DEFAULT_CONNECTIONS=16
source "$(dirname "$0")/../lib.sh"

# bench_engine NAME DATABASE_URL (empty: SQLite)
bench_engine() {
  local name=$1 database=$2 engine=postgres
  local data port base
  seeded_school registrations
  if [ "$engine" = sqlite ]; then
    bash "$HERE/generate.sql.sh" sqlite | sqlite3 "$data/norbela.db" >/dev/null
  else
    bash "$HERE/generate.sql.sh" postgres | psql -q -v ON_ERROR_STOP=1 "$database" >/dev/null
  fi
  NORBELA_ANSWER_CACHE_MB=0 "$SERVER" serve --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base" secretaire@lauriers.test)"
  local list="$base/api/schools/1/registrations?limit=20"
  local total pages classroom
  read -r total pages < <(curl -fsS "$list" -H "Authorization: Bearer $token" |
    python3 -c 'import sys,json;v=json.load(sys.stdin)["view"];print(v["totalItems"],v["totalPages"])')
  classroom="$(sql "$engine" "$database" "SELECT MIN(id) FROM classrooms WHERE school_id = 1")"

  echo
  printf '== %s, sans cache : %s inscriptions (%s pages) ==\n' "$name" "$total" "$pages"
  printf '%-64s %10s %9s %9s\n' "requête" "req/s" "p50" "p99"
  local mid=$(( pages / 2 ))
  for route in "/api/health" "/api/schools/1/registrations?limit=20" "/api/schools/1/registrations?limit=20&page=$mid" \
               "/api/schools/1/registrations?limit=20&page=$pages" "/api/schools/1/registrations?limit=20&search=nom4217" \
               "/api/schools/1/registrations?limit=20&classroomId=$classroom&page=10" \
               "/api/schools/1/registrations?limit=20&status=cancelled&page=100"; do
    local rps p50 p99
    read -r rps p50 p99 <<<"$(measure_route "$base$route" "$token")"
    printf '%-64s %10s %9s %9s\n' "GET ${route/\/api\/schools\/1\/registrations/…/registrations}" "$rps" "$p50" "$p99"
  done
}

if [ -n "${NORBELA_TEST_DATABASE:-}" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi
bench_engine "SQLite" ""
"$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" DURATION="$DURATION" \
  CONNECTIONS="$CONNECTIONS" "$0"
