#!/usr/bin/env bash
# Exactly once at scale: WRITES (default 10000) queued fee payments, each delivered one to three times,
# shuffled, over 8 connections, on SQLite then PostgreSQL. Prints how many were accepted and refused and
# the time taken; the run fails if any write took effect twice or a refused one took effect.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NORBELA_BUILD_DIR:-$ROOT/build}"
TEST="$BUILD/server/tests/norbela-server-exactly-once-api-tests"
[ -x "$TEST" ] || { echo "Test introuvable : $TEST (construisez d'abord le dossier build)" >&2; exit 1; }
export NORBELA_EXACTLY_ONCE_WRITES="${WRITES:-10000}"
for engine in sqlite postgres; do
  echo "== $engine: $NORBELA_EXACTLY_ONCE_WRITES écritures"
  start=$(date +%s.%N)
  if [ "$engine" = postgres ]; then
    "$ROOT/scripts/with-postgres.sh" "$TEST" | grep -E "rejoués|PASSED|FAILED"
  else
    "$TEST" | grep -E "rejoués|PASSED|FAILED"
  fi
  echo "durée : $(python3 -c "print(round($(date +%s.%N) - $start, 1))") s"
done
