#!/usr/bin/env bash
# Runs every libFuzzer target of the build for longer than the tests do, each from a copy of its seeds,
# and prints executions and time per target. Settings: SECONDS_PER_TARGET (default 120), TARGETS (names
# to run, default all), NORBELA_BUILD_DIR (default build). A crash leaves its input in the output folder
# and makes the script exit non-zero.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NORBELA_BUILD_DIR:-$ROOT/build}"
SECONDS_PER_TARGET="${SECONDS_PER_TARGET:-120}"
LIST="$BUILD/fuzz-targets"
if [ ! -d "$LIST" ] || [ -z "$(ls -A "$LIST")" ]; then
  echo "Aucune cible de fuzzing dans $BUILD (clang et son runtime libFuzzer sont requis ; construisez d'abord)." >&2
  exit 1
fi
OUT="$BUILD/fuzz-bench"
mkdir -p "$OUT"
status=0
printf '%-22s %12s %8s %10s %8s %s\n' target executions seconds exec/s corpus result
for file in "$LIST"/*; do
  name="$(basename "$file")"
  if [ -n "${TARGETS:-}" ] && ! [[ " $TARGETS " == *" $name "* ]]; then continue; fi
  { read -r bin; read -r seeds; read -r max_len; } <"$file"
  if [ ! -x "$bin" ]; then echo "$name : binaire absent ($bin)" >&2; status=1; continue; fi
  corpus="$OUT/$name-corpus"
  rm -rf "$corpus" && cp -r "$seeds" "$corpus"
  log="$OUT/$name.log"
  start=$(date +%s.%N)
  if "$bin" -max_total_time="$SECONDS_PER_TARGET" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$OUT/$name-" "$corpus" >"$log" 2>&1; then
    result=ok
  else
    result="ÉCHEC (voir $log)"
    status=1
  fi
  end=$(date +%s.%N)
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  runs="${runs:-?}"
  seconds="$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.0f", b-a}')"
  rate="$(awk -v r="$runs" -v s="$seconds" 'BEGIN{ if (r ~ /^[0-9]+$/ && s > 0) printf "%.0f", r/s; else print "?" }')"
  printf '%-22s %12s %8s %10s %8s %s\n' "$name" "$runs" "$seconds" "$rate" "$(ls "$corpus" | wc -l)" "$result"
done
exit $status
