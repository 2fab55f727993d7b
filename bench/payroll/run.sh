#!/usr/bin/env bash
# Payroll benchmark: the staff benchmark's school of 200 teachers, each with an active hourly contract,
# and the 8,000 completed class sessions of November 2026 (generate.py). Each round, on one server reading
# the store (NORBELA_ANSWER_CACHE_MB=0): GET /api/schools/{id}/sessions for the month (the 8,000 sessions,
# as the monitoring screen reads them), then POST .../payroll-statements/generate for November (200 lines,
# 8,000 session lines written in one transaction), checked, then deleted for the next round. One request
# at a time; the medians of the rounds are compared. On SQLite, then on PostgreSQL. Target: generating the
# month takes at most 3x reading its sessions, same run.
# Settings: ROUNDS (default 5), NORBELA_BUILD_DIR, ENGINES ("sqlite postgres").
source "$(dirname "$0")/../lib.sh"

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

bench_engine() {
  local name=$1 database=$2 engine=postgres
  local data port base
  seeded_school payroll
  python3 "$HERE/generate.py" > "$data/bench.sql"
  if [ "$engine" = sqlite ]; then
    (cat "$data/bench.sql"; echo "ANALYZE;") | sqlite3 "$data/norbela.db" >/dev/null
  else
    (cat "$data/bench.sql"; echo "VACUUM ANALYZE;") | psql -q -v ON_ERROR_STOP=1 "$database" >/dev/null
  fi
  NORBELA_ANSWER_CACHE_MB=0 "$SERVER" serve --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base")"
  local auth=(-H "Authorization: Bearer $token" -H 'Accept: application/json')
  local list="$base/api/schools/1000/sessions?from=2026-11-01&to=2026-11-30"
  local sessions; sessions="$(curl -fsS "${auth[@]}" "$list" | python3 -c 'import sys,json;a=json.load(sys.stdin);print(len(a["items"]))')"

  echo
  echo "== $name, sans cache : $sessions séances terminées en novembre 2026, 200 enseignants =="
  printf '%-8s %14s %14s %8s\n' "tour" "lecture (s)" "génération (s)" "rapport"
  : > "$data/read" ; : > "$data/gen"
  local round
  for round in $(seq 1 "${ROUNDS:-5}"); do
    local read gen answer id
    read="$(curl -fsS -o /dev/null -w '%{time_total}' "${auth[@]}" "$list")"
    answer="$(curl -sS -w '\n%{http_code} %{time_total}' "${auth[@]}" -X POST -H 'Content-Type: application/json' \
      -H "X-Idempotency-Key: bench-payroll-$$-$round" -d '{"month":11}' "$base/api/schools/1000/payroll-statements/generate")"
    if [ "$(tail -n1 <<<"$answer" | cut -d' ' -f1)" != 201 ]; then
      echo "Génération refusée : $answer" >&2
      return 1
    fi
    gen="$(tail -n1 <<<"$answer" | cut -d' ' -f2)"
    id="$(head -n1 <<<"$answer" | python3 -c 'import sys,json;print(json.load(sys.stdin)["id"])')"
    # What was generated: every teacher paid for every session of the month, once.
    local lines rows
    lines="$(curl -fsS "${auth[@]}" "$base/api/payroll-statements/$id" | python3 -c 'import sys,json;print(len(json.load(sys.stdin)["lines"]))')"
    rows="$(sql "$engine" "$database" "SELECT COUNT(*) FROM payroll_line_sessions ls JOIN payroll_lines l ON l.id = ls.line_id WHERE l.statement_id = $id")"
    if [ "$lines" != 200 ] || [ "$rows" != "$sessions" ]; then
      echo "ÉCHEC : $lines lignes et $rows séances payées (attendu 200 et $sessions)" >&2
      return 1
    fi
    curl -fsS -o /dev/null "${auth[@]}" -X DELETE "$base/api/payroll-statements/$id"
    echo "$read" >> "$data/read"; echo "$gen" >> "$data/gen"
    printf '%-8s %14s %14s %8.2f\n' "$round" "$read" "$gen" "$(echo "$gen / $read" | bc -l)"
  done
  local mr mg; mr="$(median < "$data/read")"; mg="$(median < "$data/gen")"
  printf '%-8s %14s %14s %8.2f\n' "médiane" "$mr" "$mg" "$(echo "$mg / $mr" | bc -l)"
}

if [ "${1:-}" = "--postgres-only" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi
echo "Génération de la paie d'un mois (200 enseignants, 8 000 séances) contre la lecture des séances du mois, $(nproc) cœurs."
echo "Objectif : génération ≤ 3 × lecture, même passage."
ENGINES="${ENGINES:-sqlite postgres}"
if [[ " $ENGINES " == *" sqlite "* ]]; then bench_engine "SQLite" ""; fi
if [[ " $ENGINES " == *" postgres "* ]]; then
  "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" ROUNDS="${ROUNDS:-5}" "$0" --postgres-only
fi
