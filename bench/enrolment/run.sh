#!/usr/bin/env bash
# Enrolment benchmark: 100,000 fee payments are added to the demo school (generate.sql.sh), then with
# wrk at 16 connections on loopback: the cashier desk list (page 1, a middle page, a search, status and
# method filters on a middle page) and
# recording payments (pay.lua, one idempotency key per request), against the bare answer
# /api/health; on SQLite, then on PostgreSQL (scripts/with-postgres.sh). Afterwards the payments
# created are checked against the answers: no update may be lost. The lists are measured as the server
# runs (kept answers) and with NORBELA_ANSWER_CACHE_MB=0 (every request reads the store).
# Targets: list p99 < 20 ms; >= 1,000 payments/s on SQLite.
# Settings: DURATION (default 10s), CONNECTIONS (16), NORBELA_BUILD_DIR, ENGINES ("sqlite postgres").
DEFAULT_CONNECTIONS=16
source "$(dirname "$0")/../lib.sh"

# bench_engine NAME DATABASE_URL (empty: SQLite)
bench_engine() {
  local name=$1 database=$2 engine=postgres
  local data port base
  seeded_school enrolment
  local t0; t0=$(date +%s.%N)
  if [ "$engine" = sqlite ]; then
    bash "$HERE/generate.sql.sh" sqlite | sqlite3 "$data/norbela.db" >/dev/null
  else
    bash "$HERE/generate.sql.sh" postgres | psql -q -v ON_ERROR_STOP=1 "$database" >/dev/null
  fi
  local t1; t1=$(date +%s.%N)
  trap "rm -rf '$data'" RETURN
  # The lists as the server runs (kept answers), then read from the store every time; payments last.
  for cache in 64 0; do
    bench_server "$name" "$engine" "$database" "$base" "$data" "$cache" "$(echo "$t1 - $t0" | bc)"
  done
}

# bench_server NAME ENGINE DATABASE BASE DATA CACHE_MB GENERATION_SECONDS
bench_server() {
  local name=$1 engine=$2 database=$3 base=$4 data=$5 cache=$6 generation=$7
  NORBELA_ANSWER_CACHE_MB="$cache" "$SERVER" serve --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base" caissier@lauriers.test)"
  local total pages
  read -r total pages < <(curl -fsS "$base/api/cashier/payments?limit=20" -H "Authorization: Bearer $token" |
    python3 -c 'import sys,json;v=json.load(sys.stdin)["view"];print(v["totalItems"],v["totalPages"])')

  echo
  printf '== %s, %s : %s paiements (%s pages), génération %.1f s ==\n' "$name" "$(cache_mode "$cache")" "$total" \
    "$pages" "$generation"
  printf '%-58s %10s %9s %9s\n' "requête" "req/s" "p50" "p99"
  local mid=$(( pages / 2 ))
  for route in "/api/health" "/api/cashier/payments?limit=20" "/api/cashier/payments?limit=20&page=$mid" \
               "/api/cashier/payments?limit=20&search=adjovi" "/api/cashier/payments?limit=20&status=completed&method=cash&page=$mid"; do
    # After a warm-up request (a deep page's first visit after a change walks the index once; the later
    # ones start from the row it kept).
    local figures rps p50 p99
    figures="$(measure_route "$base$route" "$token")"
    read -r rps p50 p99 <<<"$figures"
    printf '%-58s %10s %9s %9s\n' "GET $route" "$rps" "$p50" "$p99"
  done

  [ "$cache" != 0 ] && return 0
  # Recording payments, spread over the school's registrations.
  local regs before after out created
  regs="$(sql "$engine" "$database" "SELECT id FROM registrations WHERE school_id = 1 AND status = 'active' AND year_id = (SELECT id FROM academic_years WHERE start_year = 2026) ORDER BY id" | paste -sd, -)"
  before="$(sql "$engine" "$database" "SELECT COUNT(*) || ' ' || COALESCE(SUM(amount), 0) FROM fee_payments")"
  out="$(BENCH_TOKEN="$token" BENCH_REGS="$regs" BENCH_RUN="$name-$$" \
    wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency -s "$HERE/pay.lua" "$base")"
  after="$(sql "$engine" "$database" "SELECT COUNT(*) || ' ' || COALESCE(SUM(amount), 0) FROM fee_payments")"
  created="$(echo "$out" | awk '/^CREATED/{print $2}')"
  printf '%-58s %10s %9s %9s\n' "POST /api/registrations/{id}/payments" "$(echo "$out" | awk '/Requests\/sec/{print $2}')" \
    "$(echo "$out" | awk '$1=="50%"{print $2}')" "$(echo "$out" | awk '$1=="99%"{print $2}')"
  local rows=$(( ${after%% *} - ${before%% *} )) amount=$(( ${after##* } - ${before##* } ))
  local totals; totals="$(sql "$engine" "$database" "SELECT (SELECT SUM(amount) FROM fee_payment_totals) - (SELECT SUM(amount) FROM fee_payments)")"
  echo "paiements acceptés : $created ; lignes créées : $rows ; somme créée : $amount (attendu $(( rows * 100 ))) ; écart des totaux : $totals ; refusés : $(echo "$out" | awk '/^CREATED/{print $4}')"
  # Answers still in flight when wrk stops are written but not counted by wrk.
  if [ "$rows" -lt "$created" ] || [ "$rows" -gt $(( created + CONNECTIONS )) ] || [ "$amount" != "$(( rows * 100 ))" ] ||
     [ "$totals" != "0" ]; then
    echo "ÉCHEC : mise à jour perdue ou en double" >&2
    return 1
  fi
}

if [ -n "${NORBELA_TEST_DATABASE:-}" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi
ENGINES="${ENGINES:-sqlite postgres}"
if [[ " $ENGINES " == *" sqlite "* ]]; then bench_engine "SQLite" ""; fi
if [[ " $ENGINES " == *" postgres "* ]]; then
  "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" DURATION="$DURATION" \
    CONNECTIONS="$CONNECTIONS" "$0"
fi
