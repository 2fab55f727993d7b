#!/usr/bin/env bash
# Class-session benchmark, on SQLite then on PostgreSQL, on the demo data plus a class of 40 students with
# ten weekly slots of the demo teacher (generate.sql.sh).
# 1. Offline replay (replay.py): 500 queued session records (one closed session of 40 students each)
#    sent one at a time to POST /api/sessions/sync with their idempotency keys, against 500 payment
#    writes on the same server; then the same requests again (same keys, then new keys): no session,
#    roll-call line or client id may be doubled (checked in the store afterwards).
#    Target: a session record costs at most 3x a payment write (mean latency, same run).
# 2. Presence screens (screens.py): 100 approved screens poll GET /api/schools/1/qr-display every 10 s
#    while wrk reads GET /api/dashboard/teacher with 16 connections; then the poll route alone and the
#    bare route /api/_bench/bare alone, with wrk at 16 connections.
#    Targets: the poll's p99 at most 5 ms under that load; its throughput at least 80% of the bare route's.
# Settings: DURATION (wrk runs alone, default 10s), POLL_SECONDS (60), RECORDS (500), CONNECTIONS (16),
# NORBELA_BUILD_DIR, ENGINES ("sqlite postgres").
DEFAULT_CONNECTIONS=16
source "$(dirname "$0")/../lib.sh"

bench_engine() {
  local name=$1 database=$2 engine=postgres
  local data port base
  seeded_school sessions
  if [ "$engine" = sqlite ]; then
    bash "$HERE/generate.sql.sh" sqlite | sqlite3 "$data/norbela.db" >/dev/null
  else
    bash "$HERE/generate.sql.sh" postgres | psql -q -v ON_ERROR_STOP=1 "$database" >/dev/null
  fi
  "$SERVER" serve --no-access-log --bench-route 2>"$data/server.log" &
  local pid=$!
  trap "kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf '$data'" RETURN
  wait_healthy "$base"
  local director teacher cashier
  director="$(sign_in "$base")"
  teacher="$(sign_in "$base" enseignant@lauriers.test)"
  cashier="$(sign_in "$base" caissier@lauriers.test)"
  local today; today="$(curl -fsS "$base/api/dashboard/teacher" -H "Authorization: Bearer $teacher" |
    python3 -c 'import sys,json;print(json.load(sys.stdin)["today"])')"
  local regs; regs="$(sql "$engine" "$database" "SELECT id FROM registrations WHERE school_id = 1 AND status = 'active'
    AND classroom_id <> 200000 AND year_id = (SELECT id FROM academic_years WHERE in_progress = 1) ORDER BY id" | paste -sd, -)"

  echo
  echo "== $name : rejeu de ${RECORDS:-500} séances hors-ligne (40 élèves chacune), une requête à la fois =="
  local out
  out="$(BENCH_BASE="$base" BENCH_TEACHER="$teacher" BENCH_CASHIER="$cashier" BENCH_REGS="$regs" BENCH_RUN="bench-$$" \
    BENCH_RECORDS="${RECORDS:-500}" BENCH_TODAY="$today" python3 "$HERE/replay.py")"
  grep -v '^SESSIONS' <<<"$out"
  # The store after the replays: one session per record, one roll-call line per student, nothing doubled.
  local check
  check="$(sql "$engine" "$database" "SELECT (SELECT COUNT(*) FROM class_sessions WHERE classroom_id = 200000) || ' ' ||
    (SELECT COUNT(*) FROM class_sessions WHERE classroom_id = 200000 AND status = 'completed') || ' ' ||
    (SELECT COUNT(*) FROM session_attendances a JOIN class_sessions s ON s.id = a.session_id WHERE s.classroom_id = 200000) || ' ' ||
    (SELECT COUNT(*) FROM class_session_clients c JOIN class_sessions s ON s.id = c.session_id WHERE s.classroom_id = 200000)")"
  local records=${RECORDS:-500}
  echo "séances : $(cut -d' ' -f1 <<<"$check") (terminées $(cut -d' ' -f2 <<<"$check")) ; lignes d'appel : $(cut -d' ' -f3 <<<"$check") ; identifiants client : $(cut -d' ' -f4 <<<"$check") (attendu $records, $records, $((records * 40)), $records)"
  if [ "$check" != "$records $records $((records * 40)) $records" ]; then
    echo "ÉCHEC : séance ou ligne d'appel en double ou perdue" >&2
    return 1
  fi

  echo
  echo "== $name : 100 écrans interrogent l'état du code toutes les 10 s pendant que $CONNECTIONS connexions lisent le tableau de bord enseignant (${POLL_SECONDS:-60} s) =="
  curl -fsS -o /dev/null -X PATCH "$base/api/schools/1/session-control-settings" -H "Authorization: Bearer $director" \
    -H 'Content-Type: application/json' -d '{"qrEnabled": true}'
  curl -fsS -o /dev/null "$base/api/dashboard/teacher" -H "Authorization: Bearer $teacher"
  wrk -t2 -c"$CONNECTIONS" -d"$(( ${POLL_SECONDS:-60} + 15 ))s" --latency -H "Authorization: Bearer $teacher" \
    "$base/api/dashboard/teacher" > "$data/dashboard.txt" &
  local wrk_pid=$!
  local polls
  polls="$(BENCH_BASE="$base" BENCH_DIRECTOR="$director" BENCH_SECONDS="${POLL_SECONDS:-60}" \
    BENCH_TOKENS_FILE="$data/device" python3 "$HERE/screens.py")"
  wait "$wrk_pid"
  if grep -q 'Non-2xx' "$data/dashboard.txt"; then echo "Réponses en erreur sur le tableau de bord" >&2; cat "$data/dashboard.txt" >&2; return 1; fi
  printf '%-52s %10s %9s %9s\n' "" "req/s" "p50" "p99"
  printf '%-52s %10s %9s %9s\n' "GET /api/dashboard/teacher (16 connexions)" \
    "$(awk '/Requests\/sec/ {print $2}' "$data/dashboard.txt")" "$(awk '$1 == "50%" {print $2}' "$data/dashboard.txt")" \
    "$(awk '$1 == "99%" {print $2}' "$data/dashboard.txt")"
  read -r _ count p50 p99 max <<<"$polls"
  printf '%-52s %10s %9s %9s   (%s interrogations, max %s ms)\n' "GET /api/schools/1/qr-display (100 écrans / 10 s)" \
    "$(echo "scale=1; $count / ${POLL_SECONDS:-60}" | bc)" "${p50}ms" "${p99}ms" "$count" "$max"

  echo
  echo "== $name : débit de la route d'état seule contre la route nue, $CONNECTIONS connexions, $DURATION =="
  local device; device="$(cat "$data/device")"
  curl -fsS -o /dev/null "$base/api/schools/1/qr-display" -H "Authorization: Bearer $director" -H "X-Device-Token: $device"
  local poll bare
  poll="$(wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency -H "Authorization: Bearer $director" -H "X-Device-Token: $device" \
    "$base/api/schools/1/qr-display")"
  bare="$(wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency "$base/api/_bench/bare")"
  if grep -q 'Non-2xx' <<<"$poll$bare"; then echo "Réponses en erreur" >&2; echo "$poll$bare" >&2; return 1; fi
  local rp rb
  rp="$(awk '/Requests\/sec/ {print $2}' <<<"$poll")"; rb="$(awk '/Requests\/sec/ {print $2}' <<<"$bare")"
  printf '%-52s %10s %9s %9s\n' "GET /api/schools/1/qr-display" "$rp" "$(awk '$1 == "50%" {print $2}' <<<"$poll")" \
    "$(awk '$1 == "99%" {print $2}' <<<"$poll")"
  printf '%-52s %10s %9s %9s\n' "GET /api/_bench/bare" "$rb" "$(awk '$1 == "50%" {print $2}' <<<"$bare")" \
    "$(awk '$1 == "99%" {print $2}' <<<"$bare")"
  echo "rapport état / route nue : $(echo "scale=2; 100 * $rp / $rb" | bc) %"
}

if [ "${1:-}" = "--postgres-only" ]; then
  bench_engine "PostgreSQL" "$NORBELA_TEST_DATABASE"
  exit 0
fi
echo "Banc d'essai des séances : $(nproc) cœurs."
echo "Objectifs : une séance rejouée ≤ 3 × un paiement ; interrogation de l'état du code p99 ≤ 5 ms, débit ≥ 80 % de la route nue."
ENGINES="${ENGINES:-sqlite postgres}"
if [[ " $ENGINES " == *" sqlite "* ]]; then bench_engine "SQLite" ""; fi
if [[ " $ENGINES " == *" postgres "* ]]; then
  "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" DURATION="$DURATION" \
    CONNECTIONS="$CONNECTIONS" POLL_SECONDS="${POLL_SECONDS:-60}" RECORDS="${RECORDS:-500}" "$0" --postgres-only
fi
