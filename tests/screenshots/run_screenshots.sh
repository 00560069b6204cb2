#!/usr/bin/env bash
# Screenshots under Xvfb, then the real program's start-up under Xvfb with no warning or error
# in its log: run_screenshots.sh QML_TEST_RUNNER PROGRAM QML_DIR OUTPUT_DIR
set -u
runner=$(realpath "$1"); program=$(realpath "$2"); dir=$(realpath "$3"); out=$4
mkdir -p "$out"; out=$(realpath "$out")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/home2" "$work/log"
mkdir -m 700 "$work/run"
unset XDG_CONFIG_HOME QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/run"
screen="-screen 0 1280x800x24"
failures=0

(cd "$work" && HOME="$work/home" TARNWICK_SCREENSHOT_DIR="$out" QT_QUICK_CONTROLS_HOVER_ENABLED=1 \
   xvfb-run -a -s "$screen" "$runner" -platform xcb -input "$dir") || failures=$((failures + 1))

# The program itself: three seconds of start-up, then its log must hold no warning or error.
(cd "$work/log" && HOME="$work/home2" xvfb-run -a -s "$screen" timeout -s TERM 3 "$program" >/dev/null 2>&1)
if grep -E '^\[(WARN |ERROR|FATAL)\]' "$work/log/tarnwick.log"; then
  echo "FAIL: warnings or errors in tarnwick.log"
  failures=$((failures + 1))
fi
echo "screenshots in $out"
exit $failures
