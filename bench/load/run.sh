#!/usr/bin/env bash
# Load: USERS (64) simulated users of one school for SECONDS (60) against the real server, on SQLite, on
# PostgreSQL, then two server processes sharing one PostgreSQL database (users spread over both). A
# quarter are cashiers recording fee payments, half teachers starting a session, taking its roll call
# (40 students) and closing it, a quarter the direction reading the registration and payment lists, the
# session monitoring and the accounting overview (load.py). Every answer must be the expected one (no
# error), and the store after the run must hold exactly the writes answered: the payments and their
# sum, the sessions started and closed, 40 roll-call lines per roll call answered. Prints, per kind,
# the rate, p50, p99 and max latency as the client measured them.
# Settings: SECONDS, USERS, PROCESSES (client processes, 4), ENGINES ("sqlite postgres two"),
# NORBELA_BUILD_DIR.
source "$(dirname "$0")/../lib.sh"
SECONDS_RUN="${SECONDS_RUN:-${LOAD_SECONDS:-60}}"

# sql ENGINE DATABASE QUERY: the rows, fields separated by "|"
sql() {
  if [ "$1" = sqlite ]; then sqlite3 "${2#sqlite:}" "$3"; else psql -qtA "$2" -c "$3"; fi
}

# The bench class of the sessions benchmark (40 students, fees raised far above what a run pays) and 600
# one-minute slots of the demo teacher in it, a hundred a day from Monday to Saturday.
prepare() {
  local engine=$1 database=$2
  local extra="INSERT INTO timetable_entries (id, school_id, academic_year_id, classroom_id, course_id, membership_id,
      day_of_week, start_minute, end_minute, created_at)
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 599)
    SELECT 210000 + i, 1, (SELECT id FROM academic_years WHERE in_progress = 1), 200000,
           (SELECT id FROM courses ORDER BY id LIMIT 1), m.id, 1 + i % 6, 360 + i / 6, 361 + i / 6, 0
      FROM n, memberships m JOIN users u ON u.id = m.user_id
     WHERE u.email = 'enseignant@lauriers.test' AND m.school_id = 1;"
  if [ "$engine" = sqlite ]; then
    { bash "$ROOT/bench/sessions/generate.sql.sh" sqlite; echo "$extra"; } | sqlite3 "${database#sqlite:}" >/dev/null
  else
    { bash "$ROOT/bench/sessions/generate.sql.sh" postgres; echo "$extra"; } | psql -q -v ON_ERROR_STOP=1 "$database" >/dev/null
  fi
}

run_load() {
  local name=$1 engine=$2 database=$3 servers=$4
  local data; data="$(mktemp -d /tmp/norbela-bench-load.XXXXXX)"
  [ -z "$database" ] && database="sqlite:$data/norbela.db"
  export NORBELA_DATABASE="$database" NORBELA_DEMO_PASSWORD="Bench-password-2026"
  export NORBELA_JWT_SECRET="bench-load-shared-signing-key-0123456789abcdef"
  NORBELA_DATA_DIR="$data" "$SERVER" seed --demo >/dev/null 2>&1
  prepare "$engine" "$database"
  local pids=() bases=()
  for k in $(seq 1 "$servers"); do
    local port; port="$(free_port)"
    mkdir -p "$data/$k"
    NORBELA_DATA_DIR="$data/$k" NORBELA_LISTEN="127.0.0.1:$port" "$SERVER" serve --no-access-log 2>"$data/server-$k.log" &
    pids+=($!)
    bases+=("http://127.0.0.1:$port")
  done
  trap "kill -TERM ${pids[*]} 2>/dev/null || true; wait ${pids[*]} 2>/dev/null || true; rm -rf '$data'" RETURN
  for base in "${bases[@]}"; do wait_healthy "$base"; done
  local base=${bases[0]}
  local teacher; teacher="$(sign_in "$base" enseignant@lauriers.test)"
  local today; today="$(curl -fsS "$base/api/dashboard/teacher" -H "Authorization: Bearer $teacher" |
    python3 -c 'import sys,json;print(json.load(sys.stdin)["today"])')"
  local run="charge-$engine-$servers-$$"
  local before; before="$(sql "$engine" "$database" "SELECT COUNT(*) FROM fee_payments")"

  echo
  echo "== $name : $USERS_RUN utilisateurs pendant $SECONDS_RUN s ($servers serveur(s)) =="
  local out
  out="$(BENCH_BASES="$(IFS=,; echo "${bases[*]}")" BENCH_SCHOOL=1 BENCH_RUN="$run" BENCH_TODAY="$today" \
    BENCH_SECONDS="$SECONDS_RUN" BENCH_USERS="$USERS_RUN" BENCH_PROCESSES="${PROCESSES:-4}" \
    BENCH_CASHIER="$(sign_in "$base" caissier@lauriers.test)" BENCH_TEACHER="$teacher" BENCH_DIRECTOR="$(sign_in "$base")" \
    BENCH_REGS="$(sql "$engine" "$database" "SELECT id FROM registrations WHERE school_id = 1 AND status = 'active'
      AND year_id = (SELECT id FROM academic_years WHERE in_progress = 1) ORDER BY id" | paste -sd, -)" \
    BENCH_SLOTS="$(sql "$engine" "$database" "SELECT id || ':' || day_of_week FROM timetable_entries
      WHERE id >= 210000 ORDER BY id" | paste -sd, -)" \
    BENCH_STUDENTS="$(sql "$engine" "$database" "SELECT s.id FROM students s JOIN registrations r ON r.student_id = s.id
      WHERE r.classroom_id = 200000 ORDER BY s.id" | paste -sd, -)" \
    python3 "$HERE/load.py")"
  # The store after the run, against the writes answered.
  local stored; stored="$(sql "$engine" "$database" "SELECT
      (SELECT COUNT(*) FROM fee_payments WHERE payer = 'Charge $run') || ' ' ||
      (SELECT COALESCE(SUM(amount), 0) FROM fee_payments WHERE payer = 'Charge $run') || ' ' ||
      (SELECT COUNT(*) FROM class_sessions WHERE timetable_entry_id >= 210000) || ' ' ||
      (SELECT COUNT(*) FROM session_attendances a JOIN class_sessions s ON s.id = a.session_id
        WHERE s.timetable_entry_id >= 210000) || ' ' ||
      (SELECT COUNT(*) FROM class_sessions WHERE timetable_entry_id >= 210000 AND status = 'completed') || ' ' ||
      (SELECT COUNT(*) FROM fee_payments)")"
  STORED="$stored" BEFORE="$before" STUDENTS=40 python3 -c '
import json, os, sys
r = json.load(sys.stdin)
print("%-24s %9s %8s %10s %10s %10s  %s" % ("sorte", "réponses", "par s", "p50 ms", "p99 ms", "max ms", "statuts"))
errors = 0
for kind, k in r["kinds"].items():
    errors += k["errors"]
    print("%-24s %9d %8.1f %10.1f %10.1f %10.1f  %s" % (kind, k["count"], k["per_second"], k["p50"], k["p99"], k["max"],
          " ".join("%s:%d" % kv for kv in k["statuses"].items())))
w = r["written"]
paid, total, sessions, lines, closed, all_payments = (int(x) for x in os.environ["STORED"].split())
answered = (w.get("payments", 0), w.get("paid", 0), w.get("started", 0), w.get("rolls", 0) * int(os.environ["STUDENTS"]), w.get("closed", 0))
stored = (paid, total, sessions, lines, closed)
print("écritures répondues : %d paiements (%d F), %d séances démarrées, %d appels (%d lignes), %d séances terminées"
      % (answered[0], answered[1], answered[2], w.get("rolls", 0), answered[3], answered[4]))
print("en base             : %d paiements (%d F), %d séances, %d lignes d’appel, %d séances terminées"
      % stored)
print("paiements en base : %d avant, %d après" % (int(os.environ["BEFORE"]), all_payments))
for s in r["samples"]:
    print("réponse inattendue : " + s)
ok = errors == 0 and answered == stored
print("erreurs : %d ; écritures comptées : %s" % (errors, "oui" if answered == stored else "NON"))
sys.exit(0 if ok else 1)' <<<"$out"
}

USERS_RUN="${USERS:-64}"
ENGINES="${ENGINES:-sqlite postgres two}"
if [ "${1:-}" = "--postgres" ]; then
  [[ " $ENGINES " == *" postgres "* ]] && run_load "PostgreSQL" postgres "$NORBELA_TEST_DATABASE" 1
  if [[ " $ENGINES " == *" two "* ]]; then
    psql -q "$NORBELA_TEST_POSTGRES_URL" -c "CREATE DATABASE norbela_load_two" >/dev/null
    run_load "PostgreSQL, deux serveurs" postgres "${NORBELA_TEST_DATABASE%/*}/norbela_load_two" 2
  fi
  exit 0
fi
echo "Charge mixte : $(nproc) cœurs, charge moyenne $(cut -d' ' -f1-3 /proc/loadavg)."
status=0
if [[ " $ENGINES " == *" sqlite "* ]]; then run_load "SQLite" sqlite "" 1 || status=1; fi
if [[ " $ENGINES " == *" postgres "* || " $ENGINES " == *" two "* ]]; then
  "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" SECONDS_RUN="$SECONDS_RUN" \
    USERS="$USERS_RUN" PROCESSES="${PROCESSES:-4}" ENGINES="$ENGINES" "$0" --postgres || status=1
fi
exit $status
