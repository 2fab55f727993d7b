#!/usr/bin/env bash
# Start time and memory of the norbela host against the same built interface opened in Chromium's
# app mode, both under Xvfb, in one run; plus the compressed size of the embedded interface.
# Usage: bench/host-start/run.sh [runs]   (expects a build: make build, or make bench)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}"
UI_DIR="${NORBELA_UI_DIR:-$ROOT/client/dist}"
RUNS="${1:-5}"

echo "== Interface intégrée"
stats="$("$BUILD_DIR/tools/norbela-embed" --input "$UI_DIR" --stats)"
echo "$stats"
compressed=$(sed -E 's/.* ([0-9]+) bytes compressed.*/\1/' <<<"$stats")
awk -v c="$compressed" 'BEGIN { printf "compressed %.3f MB (goal <= 1.0 MB: %s)\n", c / 1e6, (c <= 1e6 ? "met" : "NOT met") }'

echo "== Démarrage et mémoire ($RUNS lancements chacun, Xvfb)"
xvfb-run -a -s "-screen 0 1920x1200x24" \
  node "$ROOT/bench/host-start/measure.mjs" "$BUILD_DIR/host/norbela" "$UI_DIR" "$RUNS"
