#!/usr/bin/env bash
# Screenshots under Xvfb, then the real program's start-up under Xvfb with no warning or error
# in its log: run_screenshots.sh QML_TEST_RUNNER PROGRAM QML_DIR OUTPUT_DIR
set -u
runner=$(realpath "$1"); program=$(realpath "$2"); dir=$(realpath "$3"); out=$4
mkdir -p "$out"; out=$(realpath "$out")
rm -f "$out"/*.png  # what is there afterwards is this run's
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
if [ -z "$(find "$out" -name '*.png' -size +0)" ] || [ -n "$(find "$out" -name '*.png' -size 0)" ]; then
  echo "FAIL: no screenshot saved, or an empty one"
  failures=$((failures + 1))
fi

# The program itself: a few seconds of start-up under Xvfb. It must still be running when the
# time is up (`timeout` then ends with 124), and its log must hold the start-up line of the
# settings given to it and no warning or error.
mkdir -p "$work/home2/.config/tarnwick"
printf '{"theme":1}' >"$work/home2/.config/tarnwick/config.json"
(cd "$work/log" && HOME="$work/home2" xvfb-run -a -s "$screen" timeout -s TERM 5 "$program" >"$work/program.out" 2>&1)
status=$?
log="$work/log/tarnwick.log"
if [ "$status" -ne 124 ]; then
  echo "FAIL: the program ended by itself within its start-up time (status $status)"
  cat "$work/program.out"
  failures=$((failures + 1))
fi
if [ ! -s "$log" ]; then
  echo "FAIL: tarnwick.log is missing or empty"
  failures=$((failures + 1))
elif ! grep -qF 'Successfully loaded configuration from ' "$log"; then
  echo "FAIL: no start-up line in tarnwick.log"
  cat "$log"
  failures=$((failures + 1))
fi
if grep -E '^\[(WARN |ERROR|FATAL)\]' "$log" 2>/dev/null; then
  echo "FAIL: warnings or errors in tarnwick.log"
  failures=$((failures + 1))
fi
echo "screenshots in $out"
exit $failures
