#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the worker and storage code under
# AddressSanitizer/UndefinedBehaviorSanitizer and ThreadSanitizer, a short fuzzing run of the
# workspaces reader and the three importers, then the whole suite (C++, QML and start-up) through CTest.
# Each phase writes its whole output to a file in build/test-logs and prints one line: its result,
# its time and that file. A phase that fails has its output printed in full, and the script ends
# there with a status other than 0.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
logs="$here/build/test-logs"
mkdir -p "$logs"
rm -f "$logs"/*.log
cd "$here"

# phase NAME COMMAND...: runs the command with its output in $logs/NAME.log; a line says when it
# starts (with $what, when set, saying what it runs), another how it ended.
phase() {
  local name=$1 start=$SECONDS status
  shift
  local log="$logs/$name.log"
  echo "started $name${what:+: $what}"
  what=
  "$@" </dev/null >"$log" 2>&1
  status=$?
  local line
  line=$(printf '%-16s %5ss  %s' "$name" $((SECONDS - start)) "${log#"$here"/}")
  if [ "$status" -eq 0 ]; then
    echo "passed  $line$(summary "$name" "$log")"
    return
  fi
  echo "FAILED  $line (status $status); its output:"
  cat "$log"
  echo "FAILED  $name (status $status); its output is above and in $log"
  exit "$status"
}

# summary NAME LOG: what a phase's line adds: for fuzzing, each target and its time; for the
# suite, how many tests there were and which were skipped.
summary() {
  if [ "$1" = fuzzing ]; then
    printf '  (%s)' "$(sed -n 's/^fuzz: \(.*\), no finding in \(.*\)$/\1 \2/p' "$2" | paste -sd, - | sed 's/,/, /g')"
    return 0
  fi
  [ "$1" = suite ] || return 0
  local total skipped
  total=$(grep -Eo 'tests failed out of [0-9]+' "$2" | grep -Eo '[0-9]+$')
  skipped=$(sed -n '/^The following tests did not run:/,/^$/s/^[[:space:]]*[0-9]* - \(.*\) ([A-Za-z]*)$/\1/p' "$2" |
    paste -sd, - | sed 's/,/, /g')
  printf '  (%s tests%s)' "${total:-?}" "${skipped:+; skipped: $skipped}"
}

asan_build() {
  cmake --preset asan &&
    cmake --build build-asan -j"$jobs" --target tarnwick_store_tests tarnwick_io_tests tarnwick_net_tests \
      tarnwick_backend_tests tarnwick_models_tests
}
tsan_build() {
  cmake --preset tsan &&
    cmake --build build-tsan -j"$jobs" --target tarnwick_net_tests tarnwick_backend_tests tarnwick_store_tests \
      tarnwick_models_tests
}
asan() { ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "build-asan/tests/tarnwick_$1_tests" --gtest_brief=1; }
tsan() {
  local program=$1
  shift
  TSAN_OPTIONS="halt_on_error=1 suppressions=$here/tests/tsan.supp" "build-tsan/tests/tarnwick_${program}_tests" \
    --gtest_brief=1 "$@"
}
suite() { (cd "$here/build" && ctest --output-on-failure -j"${CTEST_JOBS:-$jobs}" --timeout 600); }

phase setup scripts/setup.sh --tests "$here/build"
phase build scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# What the test programs cache (Qt's compiled QML) stays in the build, out of the HOME this runs in.
export XDG_CACHE_HOME="$here/build/test-cache"
phase asan-build asan_build
for program in store io net backend models; do phase "asan-$program" asan "$program"; done
phase tsan-build tsan_build
phase tsan-net tsan net
phase tsan-backend tsan backend --gtest_filter='SendRequest*:Collections.Large*:Collections.FailedSaves*:ImportExport*'
phase tsan-store tsan store --gtest_filter='WorkspacesSaver*'
phase tsan-models tsan models --gtest_filter='ResponseLineIndex*'
fuzz_seconds=${FUZZ_SECONDS:-30}
fuzz_import_seconds=${FUZZ_IMPORT_SECONDS:-20}
what="building, then $(scripts/fuzz.sh --targets "$fuzz_seconds" "$fuzz_import_seconds" | paste -sd, - | sed 's/,/, /g')"
phase fuzzing env FUZZ_JOBS="$jobs" scripts/fuzz.sh "$fuzz_seconds" "$fuzz_import_seconds"
phase suite suite
echo "all passed; the logs are in ${logs#"$here"/}"
