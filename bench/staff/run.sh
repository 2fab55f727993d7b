#!/usr/bin/env bash
# Teaching-staff benchmark: a school of 200 teachers and 2,000 weekly slots (bench/staff/generate.py),
# then GET /api/classrooms/{id}/timetables (a class of 50 slots), GET /api/schools/{id}/teachers (200
# teachers with their courses and contract type) and GET /api/memberships/{id}/timetables, with wrk at
# 16 connections on loopback; on SQLite, then on PostgreSQL. Target: p99 < 10 ms. Each engine is measured
# twice: as served (repeated reads come from the kept answers) and with NORBELA_ANSWER_CACHE_MB=0 (every
# request reads the store).
# Settings: DURATION (default 10s), CONNECTIONS (16), NORBELA_BUILD_DIR.
DEFAULT_CONNECTIONS=16
source "$(dirname "$0")/../lib.sh"

# bench_engine NAME DATABASE_URL
bench_engine() {
  local name=$1 database=$2 engine
  local data port base
  seeded_school staff
  python3 "$HERE/generate.py" > "$data/bench.sql"
  if [ "$engine" = sqlite ]; then
    sqlite3 "$data/norbela.db" < "$data/bench.sql"
  else
    psql -q -v ON_ERROR_STOP=1 "$database" -f "$data/bench.sql" >/dev/null
  fi
  trap "rm -rf '$data'" RETURN
  for cache in 64 0; do
    bench_server "$name" "$base" "$data" "$cache"
  done
}

# bench_server NAME BASE DATA CACHE_MB: one server on the prepared data, the three routes.
bench_server() {
  local name=$1 base=$2 data=$3 cache=$4
  NORBELA_ANSWER_CACHE_MB="$cache" "$SERVER" serve --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base")"
  local slots teachers
  slots="$(curl -fsS "$base/api/classrooms/100000/timetables" -H "Authorization: Bearer $token" |
    python3 -c 'import sys,json;print(len(json.load(sys.stdin)["items"]))')"
  teachers="$(curl -fsS "$base/api/schools/1000/teachers" -H "Authorization: Bearer $token" |
    python3 -c 'import sys,json;print(json.load(sys.stdin)["total"])')"

  echo
  echo "== $name, $(cache_mode "$cache") ($teachers enseignants, $slots créneaux dans la classe mesurée) =="
  printf '%-40s %12s %10s %10s\n' "route" "req/s" "p50" "p99"
  for route in /api/classrooms/100000/timetables /api/schools/1000/teachers /api/memberships/100000/timetables; do
    local figures rps p50 p99
    figures="$(measure_route "$base$route" "$token")"
    read -r rps p50 p99 <<<"$figures"
    printf '%-40s %12s %10s %10s\n' "$route" "$rps" "$p50" "$p99"
  done
}

if [ "${1:-}" = "--postgres-only" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi

echo "Banc d'essai des enseignants et emplois du temps : $CONNECTIONS connexions, $DURATION par route, $(nproc) cœurs."
echo "Objectif : p99 < 10 ms."
bench_engine "SQLite" ""
"$ROOT/scripts/with-postgres.sh" "$0" --postgres-only
