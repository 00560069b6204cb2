#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the worker and storage code under
# AddressSanitizer/UndefinedBehaviorSanitizer and ThreadSanitizer, a short fuzzing run of the
# workspaces reader and the three importers, then the whole suite (C++, QML and start-up) through CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
jobs=$(nproc)

cd "$here"
echo "== sanitizers"
cmake --preset asan >/dev/null
cmake --build build-asan -j"$jobs" --target tarnwick_store_tests tarnwick_io_tests tarnwick_net_tests tarnwick_backend_tests tarnwick_models_tests
cmake --preset tsan >/dev/null
cmake --build build-tsan -j"$jobs" --target tarnwick_net_tests tarnwick_backend_tests tarnwick_store_tests tarnwick_models_tests
export QT_QPA_PLATFORM=offscreen
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 build-asan/tests/tarnwick_store_tests --gtest_brief=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 build-asan/tests/tarnwick_io_tests --gtest_brief=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 build-asan/tests/tarnwick_net_tests --gtest_brief=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 build-asan/tests/tarnwick_backend_tests --gtest_brief=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 build-asan/tests/tarnwick_models_tests --gtest_brief=1
TSAN_OPTIONS="halt_on_error=1 suppressions=$here/tests/tsan.supp" build-tsan/tests/tarnwick_net_tests --gtest_brief=1
TSAN_OPTIONS="halt_on_error=1 suppressions=$here/tests/tsan.supp" build-tsan/tests/tarnwick_backend_tests --gtest_brief=1 --gtest_filter='SendRequest*:Collections.Large*:ImportExport*'
TSAN_OPTIONS="halt_on_error=1 suppressions=$here/tests/tsan.supp" build-tsan/tests/tarnwick_store_tests --gtest_brief=1 --gtest_filter='WorkspacesSaver*'
TSAN_OPTIONS="halt_on_error=1 suppressions=$here/tests/tsan.supp" build-tsan/tests/tarnwick_models_tests --gtest_brief=1 --gtest_filter='ResponseLineIndex*'

echo "== fuzzing"
FUZZ_JOBS=$jobs "$here/scripts/fuzz.sh" "${FUZZ_SECONDS:-30}" "${FUZZ_IMPORT_SECONDS:-20}"

echo "== test suite"
cd "$here/build"
ctest --output-on-failure -j"${CTEST_JOBS:-$jobs}" --timeout 600
