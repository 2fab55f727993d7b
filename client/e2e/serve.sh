#!/usr/bin/env bash
# Starts the real server for the browser tests on a fresh database: migrate, demo seed, then serve
# the built interface and the API on one origin. The data folder is removed when the server stops.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN="${NORBELA_SERVER_BIN:-$ROOT/build/server/norbela-server}"
PORT="${NORBELA_E2E_PORT:-18790}"
DATA=$(mktemp -d "${TMPDIR:-/tmp}/norbela-e2e.XXXXXX")
export NORBELA_DATA_DIR="$DATA"
export NORBELA_DATABASE="sqlite:$DATA/norbela.db"
unset NORBELA_LISTEN
# The stand-in payment provider of the public fee payment page (no real money).
export NORBELA_DEMO_PAYMENTS="${NORBELA_DEMO_PAYMENTS:-1}"

"$BIN" migrate
"$BIN" seed --demo
"$BIN" serve --ui-dir "${NORBELA_E2E_UI_DIR:-$ROOT/client/dist}" --listen "127.0.0.1:$PORT" --no-access-log &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$DATA"' EXIT INT TERM
wait "$pid"
