#!/usr/bin/env bash
# Client benchmarks: compressed size of the sign-in screen's scripts and styles, and the time to
# restore a saved cache of 500 queries (median of several runs), both in Debian's Chromium.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CLIENT="$ROOT/client"
HERE="$ROOT/bench/client"
OUT=$(mktemp -d "${TMPDIR:-/tmp}/norbela-bench.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

if [ ! -f "$CLIENT/dist/index.html" ]; then
  (cd "$CLIENT" && npm run build >/dev/null)
fi
(cd "$CLIENT" && BENCH_OUT="$OUT/restore" npx vite build --config "$HERE/vite.bench.config.mjs" >/dev/null)
node "$HERE/bench.mjs" "$CLIENT" "$CLIENT/dist" "$OUT/restore"
