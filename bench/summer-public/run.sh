#!/usr/bin/env bash
# Public summer registration page: with wrk at 64 connections on loopback, the page (GET
# /inscription-vacances/{school}) and its submission (submit.lua, one new child per request), against the
# bare route /api/_bench/bare of the same run; on SQLite, then on PostgreSQL (scripts/with-postgres.sh).
# Afterwards the registrations created are checked against the answers.
# Target: the page's and the submission's p99 at most 3 times the bare route's p99.
# Settings: DURATION (default 10s), CONNECTIONS (64), NORBELA_BUILD_DIR, ENGINES ("sqlite postgres").
DEFAULT_CONNECTIONS=64
source "$(dirname "$0")/../lib.sh"

wrk_figures() { awk '/Requests\/sec/{r=$2} $1=="50%"{p=$2} $1=="99%"{q=$2} END{print r, p, q}'; }

# bench_engine NAME DATABASE_URL (empty: SQLite)
bench_engine() {
  local name=$1 database=$2
  local data port base engine
  seeded_school summer-public
  trap "rm -rf '$data'" RETURN
  "$SERVER" serve --no-access-log --bench-route 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "$base"
  local school classroom
  school="$(sql "$engine" "$database" "SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'")"
  classroom="$(sql "$engine" "$database" "SELECT c.id FROM summer_course_classrooms c JOIN summer_course_periods p ON p.id = c.period_id WHERE p.school_id = $school ORDER BY c.id LIMIT 1")"
  curl -fsS "$base/inscription-vacances/$school" | grep -q 'Inscrire mon enfant' ||
    { echo "La page publique n'offre pas le formulaire." >&2; return 1; }

  echo
  echo "== $name : $CONNECTIONS connexions, $DURATION par route =="
  printf '%-46s %10s %9s %9s %8s\n' "requête" "req/s" "p50" "p99" "p99/nue"
  local bare rps p50 p99 bare99
  read -r rps p50 bare99 < <(wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency "$base/api/_bench/bare" | wrk_figures)
  printf '%-46s %10s %9s %9s %8s\n' "GET /api/_bench/bare" "$rps" "$p50" "$bare99" "1"
  read -r rps p50 p99 < <(wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency "$base/inscription-vacances/$school" | wrk_figures)
  printf '%-46s %10s %9s %9s %8s\n' "GET /inscription-vacances/{école}" "$rps" "$p50" "$p99" "$(ratio "$p99" "$bare99")"

  local before after out created
  before="$(sql "$engine" "$database" "SELECT COUNT(*) FROM summer_course_registrations")"
  out="$(BENCH_CLASSROOM="$classroom" BENCH_RUN="$$${engine}" \
    wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency -s "$HERE/submit.lua" "$base/inscription-vacances/$school")"
  after="$(sql "$engine" "$database" "SELECT COUNT(*) FROM summer_course_registrations")"
  read -r rps p50 p99 < <(echo "$out" | wrk_figures)
  printf '%-46s %10s %9s %9s %8s\n' "POST /inscription-vacances/{école}" "$rps" "$p50" "$p99" "$(ratio "$p99" "$bare99")"
  created="$(echo "$out" | awk '/^CREATED/{print $2}')"
  echo "inscriptions acceptées : $created ; refusées : $(echo "$out" | awk '/^CREATED/{print $4}') ; lignes créées : $(( after - before ))"
  # Answers still in flight when wrk stops are written but not counted by wrk.
  if [ $(( after - before )) -lt "$created" ] || [ $(( after - before )) -gt $(( created + CONNECTIONS )) ]; then
    echo "ÉCHEC : inscription perdue ou en double" >&2
    return 1
  fi
}

# ratio P99 BARE_P99: wrk's latencies (us, ms or s) divided, one decimal.
ratio() {
  python3 - "$1" "$2" <<'PY'
import sys
def ms(v):
    for unit, f in (("us", 0.001), ("ms", 1.0), ("s", 1000.0)):
        if v.endswith(unit): return float(v[: -len(unit)]) * f
    return float(v)
print(f"{ms(sys.argv[1]) / ms(sys.argv[2]):.1f}")
PY
}

if [ "${1:-}" = "--postgres-only" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi
echo "Banc d'essai de la page publique des cours de vacances : $(nproc) cœurs. Objectif : p99 ≤ 3 × la route nue."
ENGINES="${ENGINES:-sqlite postgres}"
if [[ " $ENGINES " == *" sqlite "* ]]; then bench_engine "SQLite" ""; fi
if [[ " $ENGINES " == *" postgres "* ]]; then
  "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" DURATION="$DURATION" \
    CONNECTIONS="$CONNECTIONS" "$0" --postgres-only
fi
