#!/usr/bin/env bash
# Builds everything, then runs every test layer. Each layer writes a JUnit report into
# build/test-results/; the last line adds them up as "N passed, N failed, N skipped".
source "$(dirname "$0")/lib.sh"
build_all

RESULTS="$BUILD_DIR/test-results"
rm -rf "$RESULTS"; mkdir -p "$RESULTS"
broken=0

# layer NAME REPORT COMMAND...: runs one layer; a layer that fails without leaving its report
# (a crash, a build error) is recorded as one failed test so that it cannot go unnoticed.
layer() {
  local name=$1 report=$2; shift 2
  step "Tests : $name"
  local rc=0
  "$@" || rc=$?
  if [ ! -s "$report" ]; then
    if [ "$rc" -ne 0 ]; then
      printf '<testsuite name="%s"><testcase name="%s"><failure message="exit %s"/></testcase></testsuite>\n' \
        "$name" "$name" "$rc" > "$report"
    fi
  elif [ "$rc" -ne 0 ] && ! grep -qE '<(failure|error)\b' "$report"; then
    echo "La couche « $name » a échoué (code $rc) sans test en échec dans son rapport." >&2
    broken=1
  fi
}

# (The listing is read whole: with pipefail, grep -q closing the pipe early would fail the test.)
has_ctest() { local list; list=$(ctest --test-dir "$BUILD_DIR" -N "$@" 2>/dev/null || true); [[ $list == *"Test #"* || $list == *"Test  #"* ]]; }

if has_ctest -LE window; then
  layer "C++ unitaires et API (SQLite)" "$RESULTS/ctest.xml" \
    ctest --test-dir "$BUILD_DIR" -LE window --output-on-failure -j "$JOBS" --output-junit "$RESULTS/ctest.xml"
fi
if has_ctest -L api; then
  layer "API (PostgreSQL)" "$RESULTS/ctest-postgres.xml" \
    "$ROOT/scripts/with-postgres.sh" ctest --test-dir "$BUILD_DIR" -L api --output-on-failure \
    --output-junit "$RESULTS/ctest-postgres.xml"
fi

# Import rules of the interface (layers, one view reaching another by its index.ts, no cycle).
layer "Interface (ESLint)" "$RESULTS/eslint.xml" \
  bash -c "cd '$ROOT/client' && npx eslint --max-warnings=0 -f junit -o '$RESULTS/eslint.xml' ."

layer "Interface (Vitest)" "$RESULTS/vitest.xml" \
  bash -c "cd '$ROOT/client' && npx vitest run --passWithNoTests --reporter=default --reporter=junit --outputFile.junit='$RESULTS/vitest.xml'"

if compgen -G "$ROOT/client/e2e/*.e2e.ts" >/dev/null; then
  layer "Navigateur (Playwright + Chromium)" "$RESULTS/playwright.xml" \
    bash -c "cd '$ROOT/client' && PLAYWRIGHT_JUNIT_OUTPUT_NAME='$RESULTS/playwright.xml' npx playwright test --reporter=list,junit"
fi

if has_ctest -L window; then
  layer "Fenêtre réelle (Xvfb + WebKitWebDriver)" "$RESULTS/window.xml" \
    xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --test-dir "$BUILD_DIR" -L window --output-on-failure --output-junit "$RESULTS/window.xml"
fi

step "Bilan"
summary_rc=0
node "$ROOT/scripts/summarize-junit.mjs" "$RESULTS"/*.xml || summary_rc=$?
[ "$broken" -eq 0 ] && [ "$summary_rc" -eq 0 ]
