#!/usr/bin/env bash
# Averages benchmark: a class of 60 students with 12 assessments of one course and term, every grade
# entered (generate.sql.sh), read from the store (NORBELA_ANSWER_CACHE_MB=0) with wrk at 16 connections:
# GET /api/courses/{c}/classrooms/{id}/averages?periodId= (the whole class's averages and ranks through
# the policy's formula) against GET /api/assessments/{id}/grades (the raw grade sheet of one assessment,
# the 12 sheets in turn), routes interleaved, on SQLite then on PostgreSQL; with the server's CPU time per
# request (which other programs on the machine do not inflate). Target: the averages' p99 at most 2x the
# sheet's p99 of the same run.
# Settings: DURATION (default 10s), CONNECTIONS (16), ROUNDS (2), NORBELA_BUILD_DIR.
DEFAULT_CONNECTIONS=16
source "$(dirname "$0")/../lib.sh"

# wrk_figures OUTPUT: "req/s p50 p99"; fails on a non-2xx answer.
wrk_figures() {
  if echo "$1" | grep -q 'Non-2xx'; then echo "Réponses en erreur :" >&2; echo "$1" >&2; return 1; fi
  echo "$(echo "$1" | awk '/Requests\/sec/ {print $2}') $(echo "$1" | awk '$1 == "50%" {print $2}')" \
    "$(echo "$1" | awk '$1 == "99%" {print $2}')"
}

# cpu_ticks PID: CPU time used so far by the process (user + system), in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# per_request TICKS_BEFORE TICKS_AFTER REQ_PER_S: the server's CPU milliseconds per request over one wrk run.
per_request() {
  local seconds=${DURATION%s}
  echo "scale=3; ($2 - $1) * 1000 / $(getconf CLK_TCK) / ($3 * $seconds)" | bc
}

bench_engine() {
  local name=$1 database=$2 engine=postgres
  local data port base
  seeded_school averages
  if [ "$engine" = sqlite ]; then
    bash "$HERE/generate.sql.sh" sqlite | sqlite3 "$data/norbela.db" >/dev/null
  else
    bash "$HERE/generate.sql.sh" postgres | psql -q -v ON_ERROR_STOP=1 "$database" >/dev/null
  fi
  trap "rm -rf '$data'" RETURN
  local class course period
  read -r class course period < <(sql "$engine" "$database" \
    "SELECT classroom_id || ' ' || course_id || ' ' || period_id FROM assessments ORDER BY id DESC LIMIT 1")
  local sheets; sheets="$(sql "$engine" "$database" "SELECT '/api/assessments/' || id || '/grades' FROM assessments
    WHERE classroom_id = $class AND course_id = $course AND period_id = $period ORDER BY id" | paste -sd, -)"

  NORBELA_ANSWER_CACHE_MB=0 "$SERVER" serve --no-access-log 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "$base"
  local token; token="$(sign_in "$base")"
  local averages="/api/courses/$course/classrooms/$class/averages?periodId=$period"
  local shape
  shape="$(curl -fsS "$base$averages" -H "Authorization: Bearer $token" | python3 -c '
import sys, json
a = json.load(sys.stdin)
print(len(a["students"]), sum(s["gradesCount"] for s in a["students"]), a["statistics"]["classAverage"], a["policy"]["formula"])')"
  echo
  echo "== $name, sans cache : élèves, notes lues, moyenne de la classe, formule : $shape =="
  printf '%-66s %10s %9s %9s %12s\n' "requête" "req/s" "p50" "p99" "CPU ms/req"
  local round
  for round in $(seq 1 "${ROUNDS:-2}"); do
    local figures t0 rps
    t0="$(cpu_ticks "$pid")"
    figures="$(measure_route "$base$averages" "$token")"
    read -r rps _ <<<"$figures"
    printf '%-66s %10s %9s %9s %12s\n' "GET $averages" $figures "$(per_request "$t0" "$(cpu_ticks "$pid")" "$rps")"
    curl -fsS "$base${sheets%%,*}" -H "Authorization: Bearer $token" >/dev/null
    t0="$(cpu_ticks "$pid")"
    figures="$(wrk_figures "$(BENCH_TOKEN="$token" BENCH_PATHS="$sheets" wrk -t2 -c"$CONNECTIONS" -d"$DURATION" \
      --latency -s "$HERE/rotate.lua" "$base")")"
    read -r rps _ <<<"$figures"
    printf '%-66s %10s %9s %9s %12s\n' "GET /api/assessments/{id}/grades (les 12 feuilles tour à tour)" $figures \
      "$(per_request "$t0" "$(cpu_ticks "$pid")" "$rps")"
  done
}

if [ "${1:-}" = "--postgres-only" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi
echo "Moyennes d'une classe de 60 élèves et 12 évaluations : $CONNECTIONS connexions, $DURATION par route, $(nproc) cœurs."
echo "Objectif : p99 des moyennes ≤ 2 × p99 de la feuille de notes brute, même passage."
ENGINES="${ENGINES:-sqlite postgres}"
if [[ " $ENGINES " == *" sqlite "* ]]; then bench_engine "SQLite" ""; fi
if [[ " $ENGINES " == *" postgres "* ]]; then
  "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" DURATION="$DURATION" \
    CONNECTIONS="$CONNECTIONS" ROUNDS="${ROUNDS:-2}" "$0" --postgres-only
fi
