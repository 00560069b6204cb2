#!/usr/bin/env bash
# Runs QML tests in a fresh HOME and working folder: run_qml_tests.sh RUNNER QML_DIR_OR_FILE [args]
# (a folder runs every tst_*.qml in it in one process, a file runs that file alone).
set -u
runner=$(realpath "$1"); dir=$(realpath "$2"); shift 2
# No dot in the folder's name, as in most homes: Qt's own file dialog treats a typed name
# differently when the path holds one.
work=$(mktemp -d -t tarnwick-qml-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
mkdir -m 700 "$work/run"
cd "$work"
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME
# Controls report hover under the offscreen platform only when asked to.
export QT_QUICK_CONTROLS_HOVER_ENABLED=1
"$runner" -platform offscreen -input "$dir" "$@" | tee "$work/output"
status=${PIPESTATUS[0]}
# A run that passed with a test function skipped is reported to CTest as a skip (SKIP_RETURN_CODE
# 77); the runner's own status, its count of failures, never is.
[ "$status" -eq 0 ] && grep -Eq '^Totals: .*, [1-9][0-9]* skipped' "$work/output" && exit 77
[ "$status" -eq 77 ] && exit 1
exit "$status"
