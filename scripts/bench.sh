#!/usr/bin/env bash
# Builds everything, then runs each benchmark of bench/ (bench/<name>/run.sh), or only those named.
source "$(dirname "$0")/lib.sh"
build_all
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in "$ROOT"/bench/*/; do [ -x "$d/run.sh" ] && names+=("$(basename "$d")"); done
fi
for n in "${names[@]}"; do
  step "Banc d'essai : $n"
  "$ROOT/bench/$n/run.sh"
done
