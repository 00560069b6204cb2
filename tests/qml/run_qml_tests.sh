#!/usr/bin/env bash
# Runs the QML tests in a fresh HOME and working folder: run_qml_tests.sh RUNNER QML_DIR [args]
set -u
runner=$(realpath "$1"); dir=$(realpath "$2"); shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cd "$work"
export HOME="$work/home"
unset XDG_CONFIG_HOME
"$runner" -platform offscreen -input "$dir" "$@"
