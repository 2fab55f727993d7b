#!/usr/bin/env bash
# Exactly once at scale: WRITES (default 10000) queued writes of each kind (fee payments, then expense
# payments, revenues, donations, salary advances, staff loans, down payments, summer-course payments,
# pay line payments, class
# sessions started, called and closed online, and offline session records), each delivered one to three
# times, shuffled, over 8 connections, on SQLite then PostgreSQL. Prints per kind how many were accepted
# and refused and the time taken; the run fails if any write took effect twice or a refused one took
# effect. KINDS (comma-separated kind names, as printed) runs only those; fee payments always run.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NORBELA_BUILD_DIR:-$ROOT/build}"
TEST="$BUILD/server/tests/norbela-server-exactly-once-api-tests"
[ -x "$TEST" ] || { echo "Test introuvable : $TEST (construisez d'abord le dossier build)" >&2; exit 1; }
export NORBELA_EXACTLY_ONCE_WRITES="${WRITES:-10000}" NORBELA_EXACTLY_ONCE_KINDS="${KINDS:-}"
for engine in sqlite postgres; do
  echo "== $engine: $NORBELA_EXACTLY_ONCE_WRITES écritures par sorte"
  start=$(date +%s.%N)
  if [ "$engine" = postgres ]; then
    "$ROOT/scripts/with-postgres.sh" "$TEST" | grep -E "rejou|PASSED|FAILED|Failure|Which is|Expected"
  else
    "$TEST" | grep -E "rejou|PASSED|FAILED|Failure|Which is|Expected"
  fi
  echo "durée : $(python3 -c "print(round($(date +%s.%N) - $start, 1))") s"
done
