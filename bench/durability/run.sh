#!/usr/bin/env bash
# Durability: BURSTS (default 20) bursts of fee payments over 6 connections, the server killed with
# SIGKILL in the middle of each and started again on the same database, on SQLite then PostgreSQL. The
# run fails if an answered payment is missing or altered after a restart, or if a write sent again with
# its key is recorded twice.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NORBELA_BUILD_DIR:-$ROOT/build}"
TEST="$BUILD/server/tests/norbela-server-durability-api-tests"
[ -x "$TEST" ] || { echo "Test introuvable : $TEST (construisez d'abord le dossier build)" >&2; exit 1; }
export NORBELA_DURABILITY_BURSTS="${BURSTS:-20}"
for engine in sqlite postgres; do
  echo "== $engine: $NORBELA_DURABILITY_BURSTS coupures"
  if [ "$engine" = postgres ]; then
    "$ROOT/scripts/with-postgres.sh" "$TEST" | grep -E "coupures|PASSED|FAILED"
  else
    "$TEST" | grep -E "coupures|PASSED|FAILED"
  fi
done
