#!/usr/bin/env bash
# Formula benchmark: evaluations per second of the "Enseignement général" formula on 12 grades by the
# grading formula engine, against the same expression written in C++, in one process, rounds interleaved.
# Target: the engine within 10x of the hand-written code. Settings: EVALUATIONS (per round, default
# 5000000), ROUNDS (5). Then averages.sh: a class's averages read from the store against its raw grade
# sheets (AVERAGE_ROUNDS, default 2; see its header).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
OUT="$(mktemp -d /tmp/norbela-bench-formula.XXXXXX)"
trap 'rm -rf "$OUT"' EXIT
# The engine's flags are the server's (RelWithDebInfo: -O2).
c++ -std=c++20 -O2 -g -I "$ROOT/server/src" "$HERE/formula_bench.cpp" "$ROOT/server/src/grading/formula.cpp" -o "$OUT/formula-bench"
echo "== formula: (AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir)), 12 grades"
"$OUT/formula-bench" "${EVALUATIONS:-5000000}" "${ROUNDS:-5}"
# A class's averages read from the store, against its raw grade sheets (SQLite and PostgreSQL).
ROUNDS="${AVERAGE_ROUNDS:-2}" "$HERE/averages.sh"
