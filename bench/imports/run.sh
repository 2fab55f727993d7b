#!/usr/bin/env bash
# Student import benchmark: a 10,000-line file (names, birth date and place, class; no parent) is
# checked (`POST …/student-import/validate`) then written (`POST …/student-import/run`) through the
# API, against plain inserts of the same rows (one INSERT per student and one per registration, in one
# transaction, sent by sqlite3 or psql) into the same engine in the same run; on SQLite, then on
# PostgreSQL. Figures: rows per second of each, and the import's share of the plain inserts' rate
# (goal: at least 25%). Settings: ROWS (default 10000), ENGINES ("sqlite postgres"), NORBELA_BUILD_DIR.
source "$(dirname "$0")/../lib.sh"
ROWS="${ROWS:-10000}"
ENGINES="${ENGINES:-sqlite postgres}"

now() { date +%s.%N; }

# bench_engine NAME DATABASE_URL (empty: SQLite)
bench_engine() {
  local name=$1 database=$2 engine=postgres
  local data port base
  seeded_school imports
  NORBELA_BODY_LIMIT_BYTES=8388608 "$SERVER" serve --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base" secretaire@lauriers.test)"
  local year; year="$(sql "$engine" "$database" "SELECT id FROM academic_years WHERE in_progress = 1")"
  sql "$engine" "$database" "SELECT id, full_name FROM classrooms WHERE school_id = 1 ORDER BY id" >"$data/classes.txt"

  # The same rows twice: the file for the import, and the plain inserts (other names, so that neither
  # finds the other's students).
  python3 "$HERE/rows.py" "$ROWS" "$data/classes.txt" "$engine" "$year" "$data/eleves.csv" "$data/plain.sql"

  local t0 t1 t2 t3
  t0=$(now)
  if [ "$engine" = sqlite ]; then sqlite3 "$data/norbela.db" <"$data/plain.sql" >/dev/null
  else psql -q -v ON_ERROR_STOP=1 "$database" -f "$data/plain.sql" >/dev/null; fi
  t1=$(now)
  local plan
  plan="$(curl -fsS -X POST "$base/api/schools/1/student-import/validate" -H "Authorization: Bearer $token" \
    -F "file=@$data/eleves.csv;type=text/csv" | python3 -c '
import sys, json
p = json.load(sys.stdin)
s = p["summary"]
if s.get("errors", 0):
    sys.exit("lignes en erreur : %s" % s)
print(p["planId"])')"
  t2=$(now)
  local report
  report="$(curl -fsS -X POST "$base/api/schools/1/student-import/run" -H "Authorization: Bearer $token" \
    -H 'Content-Type: application/json' -H "X-Idempotency-Key: bench-$plan" -d "{\"planId\":\"$plan\"}")"
  t3=$(now)
  local enrolled; enrolled="$(echo "$report" | python3 -c 'import sys,json;r=json.load(sys.stdin);print(r["enrolled"], len(r["errors"]))')"
  echo
  echo "== $name : $ROWS élèves ==" 
  python3 - "$t0" "$t1" "$t2" "$t3" "$ROWS" "$enrolled" <<'PY'
import sys
t0, t1, t2, t3, rows = map(float, sys.argv[1:6])
enrolled, errors = sys.argv[6].split()
plain, validate, run = t1 - t0, t2 - t1, t3 - t2
print("insertions simples : %.2f s, %.0f lignes/s" % (plain, rows / plain))
print("import : vérification %.2f s + écriture %.2f s = %.2f s, %.0f lignes/s (%s inscrits, %s refusés)"
      % (validate, run, validate + run, rows / (validate + run), enrolled, errors))
print("import / insertions simples : %.0f %% (objectif ≥ 25 %%)" % (100 * plain / (validate + run)))
PY
}

for engine in $ENGINES; do
  if [ "$engine" = sqlite ]; then
    bench_engine "SQLite" ""
  elif [ -n "${NORBELA_TEST_DATABASE:-}" ]; then
    bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  else
    "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" ROWS="$ROWS" \
      ENGINES=postgres "$0"
  fi
done
