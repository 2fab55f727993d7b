#!/usr/bin/env bash
# Accounting benchmark: a school year of Les Lauriers with 100,000 fee payments, 20,000 expenses and 5,000
# other revenues (generate.sql.sh), every request read from the store (NORBELA_ANSWER_CACHE_MB=0), wrk at
# 16 connections on loopback: the accounting overview (accounting-stats), the general ledger's first page
# (global-revenues) and the advanced overview, against the bare route /api/_bench/bare of the same run;
# on SQLite, then on PostgreSQL. The figures answered are checked against sums made in SQL.
# Target: each route's p99 at most 5 times the bare route's p99.
# Settings: DURATION (default 10s), CONNECTIONS (16), NORBELA_BUILD_DIR, ENGINES ("sqlite postgres").
DEFAULT_CONNECTIONS=16
source "$(dirname "$0")/../lib.sh"

sql() {
  if [ "$1" = sqlite ]; then sqlite3 "${2#sqlite:}" "$3"; else psql -qtA "$2" -c "$3"; fi
}

# Milliseconds of a wrk latency ("850.00us", "3.21ms", "1.02s").
ms() {
  awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /us$/) n /= 1000; else if (v ~ /ms$/) n += 0; else if (v ~ /s$/) n *= 1000; printf "%.2f", n }'
}

# bench_engine NAME DATABASE_URL (empty: SQLite)
bench_engine() {
  local name=$1 database=$2 engine=postgres
  local data; data="$(mktemp -d /tmp/norbela-bench-accounting.XXXXXX)"
  local port; port="$(free_port)"
  local base="http://127.0.0.1:$port"
  [ -z "$database" ] && engine=sqlite && database="sqlite:$data/norbela.db"
  export NORBELA_DATA_DIR="$data" NORBELA_DATABASE="$database"
  export NORBELA_LISTEN="127.0.0.1:$port" NORBELA_DEMO_PASSWORD="Bench-password-2026"
  "$SERVER" seed --demo >/dev/null 2>&1
  local t0; t0=$(date +%s.%N)
  if [ "$engine" = sqlite ]; then
    bash "$HERE/generate.sql.sh" sqlite | sqlite3 "$data/norbela.db" >/dev/null
  else
    bash "$HERE/generate.sql.sh" postgres | psql -q -v ON_ERROR_STOP=1 "$database" >/dev/null
  fi
  local t1; t1=$(date +%s.%N)
  NORBELA_ANSWER_CACHE_MB=0 NORBELA_BENCH_ROUTE=1 "$SERVER" serve --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base" comptable@lauriers.test)"
  local school=/api/schools/1

  # The figures answered against the same sums made in SQL (year in progress: 2026-2027).
  local year="(SELECT id FROM academic_years WHERE start_year = 2026)"
  local expected answered counts
  expected="$(sql "$engine" "$database" "SELECT (SELECT COALESCE(SUM(amount), 0) FROM fee_payments WHERE school_id = 1 AND year_id = $year AND status = 'completed') + (SELECT COALESCE(SUM(amount), 0) FROM recettes WHERE school_id = 1 AND year_id = $year) + (SELECT COALESCE(SUM(p.amount), 0) FROM summer_course_payments p JOIN summer_course_periods pe ON pe.id = p.period_id WHERE p.school_id = 1 AND pe.year_id = $year AND p.status = 'completed')")"
  counts="$(sql "$engine" "$database" "SELECT (SELECT COUNT(*) FROM fee_payments WHERE school_id = 1) || ' ' || (SELECT COUNT(*) FROM expenses WHERE school_id = 1) || ' ' || (SELECT COUNT(*) FROM recettes WHERE school_id = 1)")"
  answered="$(for route in accounting-stats "global-revenues?page=1&limit=20" advanced-accounting-stats; do
      curl -fsS "$base$school/$route" -H "Authorization: Bearer $token"; echo; done |
    python3 -c 'import sys,json
a=[json.loads(l) for l in sys.stdin if l.strip()]
print(a[0]["totalRevenue"], a[1]["summary"]["total"], a[2]["summary"]["totalRevenue"], len(a[1]["items"]))')"
  read -r stats ledger advanced rows <<<"$answered"
  if [ "$stats" != "$expected" ] || [ "$ledger" != "$expected" ] || [ "$advanced" != "$expected" ] || [ "$rows" != 20 ]; then
    echo "Chiffres faux : attendu $expected, réponses $answered" >&2
    return 1
  fi

  echo
  read -r payments expenses revenues <<<"$counts"
  printf '== %s, sans cache : %s paiements, %s dépenses, %s recettes (génération %.1f s), recettes %s F ==\n' \
    "$name" "$payments" "$expenses" "$revenues" "$(echo "$t1 - $t0" | bc)" "$expected"
  printf '%-46s %9s %10s %9s %9s %8s\n' "requête" "seule" "req/s" "p50" "p99" "p99/nue"
  local bare=""
  for route in "/api/_bench/bare" "$school/accounting-stats" "$school/global-revenues?page=1&limit=20" \
               "$school/advanced-accounting-stats"; do
    local alone rps p50 p99 ratio=""
    # One request at a time first (median of 5, milliseconds), then the load.
    alone="$(for _ in 1 2 3 4 5; do
        curl -fsS -o /dev/null -w '%{time_total}\n' "$base$route" -H "Authorization: Bearer $token"; done |
      sort -n | awk 'NR == 3 { printf "%.1fms", $1 * 1000 }')"
    read -r rps p50 p99 <<<"$(measure_route "$base$route" "$token")"
    if [ -z "$bare" ]; then bare="$(ms "$p99")"; else ratio="$(awk -v a="$(ms "$p99")" -v b="$bare" 'BEGIN { printf "%.1f", a / b }')"; fi
    printf '%-46s %9s %10s %9s %9s %8s\n' "GET ${route/\/api\/schools\/1/…}" "$alone" "$rps" "$p50" "$p99" "$ratio"
  done
}

engines="${ENGINES:-sqlite postgres}"
if [ -n "${NORBELA_TEST_DATABASE:-}" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi
[[ " $engines " == *" sqlite "* ]] && bench_engine "SQLite" ""
if [[ " $engines " == *" postgres "* ]]; then
  "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" DURATION="$DURATION" \
    CONNECTIONS="$CONNECTIONS" "$0"
fi
