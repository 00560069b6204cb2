#!/usr/bin/env bash
# Start-up and crash behaviour of the real program: startup_test.sh PATH_TO_TARNWICK [CASE]
# runs one case (basic, races, another-user, launch-token, no-display, display-gone), or all of them. A case
# that cannot run here ends its run with status 77 (a skip to CTest); run with all, it is named.
set -u
program=$(realpath "$1")
only=${2:-}
runs() { [ -z "$only" ] || [ "$only" = "$1" ]; }
skip() {
  echo "SKIP: $*"
  [ -z "$only" ] || exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without a runtime folder the copies listen for later copies in the temporary folder: this
# test's own, so that the sockets of the copies it kills stay out of the shared one.
unset XDG_RUNTIME_DIR
export TMPDIR="$work/tmp"
mkdir -m 700 "$TMPDIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
loaded='Successfully loaded configuration from '
shown='Another copy was started on this configuration folder: the window is brought to the front'
# Waits (30 s at most) until the background process runs the program itself, past any
# launcher it was started through (a python3 shim can take seconds on a loaded machine).
wait_for_program() {
  for _ in $(seq 300); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] && return
    sleep 0.1
  done
}
# Waits (a minute at most) until a copy listens for later copies in the runtime folder $1
# (runtime11 when not given): a socket there that takes a connection (one left by a killed copy
# refuses it; its inode number may come back for the new one).
wait_for_socket() {
  for _ in $(seq 600); do
    for socket in "${1:-$runtime11}"/tarnwick-*; do
      [ -S "$socket" ] && python3 -c 'import socket, sys
socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$socket" 2>/dev/null && return
    done
    sleep 0.1
  done
  fail "no copy listens in the runtime folder"
}
# Waits (30 s at most) until the program $pid catches the signal $1 ($2 = 1), or no longer does
# ($2 = 0).
wait_for_catching() {
  local bit caught
  bit=$((1 << ($(kill -l "$1") - 1)))
  for _ in $(seq 300); do
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    [ -n "$caught" ] && [ $(((0x$caught & bit) != 0)) -eq "$2" ] && return
    sleep 0.1
  done
}
# Waits (30 s at most) until the program $pid ends, and checks that its status is $1; $2 names
# the case.
expect_end() {
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$2: the program did not end"
    kill -KILL "$pid"
  fi
  wait "$pid"
  local status=$?
  [ "$status" -eq "$1" ] || fail "$2: status $status, expected $1"
}
line_format='^\[(DEBUG|INFO |WARN |ERROR|FATAL)\] --- \[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\] \[[^]/]+:[0-9]+:[^]]*\(\)\] '

if runs basic; then
# 1. First start in an empty HOME; then a fatal signal leaves a crash report.
mkdir -p "$work/home" "$work/run"
# Started with a soft descriptor limit below the hard one, as many distributions set it.
(cd "$work/run" && ulimit -Sn 256 && HOME="$work/home" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen exec "$program" >"$work/out1" 2>&1) &
pid=$!
for _ in $(seq 50); do [ -d "$work/home/.config/tarnwick/.sentry-native" ] && break; sleep 0.1; done
sleep 1.5
if ! kill -0 "$pid" 2>/dev/null; then fail "program did not keep running"; cat "$work/out1"; fi
limits=$(awk '/^Max open files/ {print $4 " " $5}' "/proc/$pid/limits" 2>/dev/null)
[ -n "$limits" ] && [ "${limits% *}" = "${limits#* }" ] ||
  fail "the soft descriptor limit was not raised to the hard one: ${limits:-no limits to read, the program is gone}"
config="$work/home/.config/tarnwick"
[ -d "$config" ] || fail "configuration folder not created"
[ "$(stat -c %a "$config" 2>/dev/null)" = 700 ] || fail "configuration folder mode is not 0700"
[ -d "$config/.sentry-native" ] || fail "crash database not created"
[ -e "$config/config.json" ] && fail "config.json written on first start"
[ -e "$config/collections.json" ] && fail "collections.json written on first start"
kill -SEGV "$pid" 2>/dev/null
wait "$pid"
status=$?
[ "$status" -ne 0 ] || fail "a fatal signal ended with status 0"
ls "$config/.sentry-native"/crash-*.txt >/dev/null 2>&1 || fail "no crash report after a fatal signal"
grep -q '^signal: 11$' "$config/.sentry-native"/crash-*.txt 2>/dev/null || fail "crash report does not name the signal"
[ -s "$work/run/tarnwick.log" ] || fail "log file empty"
while IFS= read -r line; do
  [[ "$line" =~ $line_format ]] || fail "log line out of format: $line"
done <"$work/run/tarnwick.log"

# 2. A working folder where the log file cannot be created: one line, status 1.
(cd /proc && HOME="$work/home" QT_QPA_PLATFORM=offscreen "$program" >"$work/out2" 2>"$work/err2")
status=$?
[ "$status" -eq 1 ] || fail "unwritable working folder: status $status, expected 1"
[ "$(wc -l <"$work/out2")" -eq 1 ] || fail "unwritable working folder: expected exactly one line on stdout"
grep -q '^\[ERROR\] Failed to open log file: ' "$work/out2" || fail "unwritable working folder: wrong line: $(cat "$work/out2")"
[ -s "$work/err2" ] && fail "unwritable working folder: unexpected stderr output"

# 3. HOME unset: the Error line in the log, status 1, no crash database.
mkdir -p "$work/run3"
(cd "$work/run3" && env -u HOME -u XDG_CONFIG_HOME QT_QPA_PLATFORM=offscreen "$program" >"$work/out3" 2>"$work/err3")
status=$?
grep -q "Failed to get user's config directory: " "$work/err3" || fail "HOME unset: the Error line is not on standard error"
grep -q "Failed to get user's config directory: " "$work/out3" && fail "HOME unset: the Error line is on standard output"
[ "$status" -eq 1 ] || fail "HOME unset: status $status, expected 1"
grep -Eq "^\[ERROR\] --- .*Failed to get user's config directory: " "$work/run3/tarnwick.log" || fail "HOME unset: no Error line in the log"

# 4. The log file is truncated on every start.
printf 'old line\n' >"$work/run3/tarnwick.log"
(cd "$work/run3" && env -u HOME -u XDG_CONFIG_HOME "$program" >/dev/null 2>&1)
grep -q 'old line' "$work/run3/tarnwick.log" && fail "log file not truncated"

# A home with settings, so that start-up logs an Info line to standard output.
mkdir -p "$work/home5/.config/tarnwick" "$work/run5" "$work/run6" "$work/run7"
printf '{"theme":1}' >"$work/home5/.config/tarnwick/config.json"
# Runs the program in the background (pid in $pid) from folder $1 with its standard output
# on a pipe nobody reads any more, as under `tarnwick | head -1` once head has quit.
start_on_closed_pipe() {
  (cd "$1" && HOME="$work/home5" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen exec python3 -c '
import os, signal, sys
r, w = os.pipe()
os.close(r)
os.dup2(w, 1)
os.close(w)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$program" 2>/dev/null) &
  pid=$!
}
# Ends the background program once its log holds a line of start-up (or after a minute, on a
# machine slow enough to need it), then a moment more; $1 names the case, $2 is the program's
# working folder, $3 the text awaited (the settings' Info line when not given).
expect_running() {
  wait_for_program
  for _ in $(seq 600); do
    grep -qF "${3:-$loaded}" "$2/tarnwick.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.5
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
  else
    wait "$pid"
    fail "$1: the program ended with status $?"
  fi
}

# 5. A closed console pipe ends nothing: the line still reaches the log file.
start_on_closed_pipe "$work/run5"
expect_running "closed console pipe" "$work/run5"
grep -q "$loaded" "$work/run5/tarnwick.log" || fail "closed console pipe: the line did not reach the log file"

# 6. Started without standard output (or without all three standard descriptors): the log
#    file is never taken for the console, so every line is in it once.
(cd "$work/run6" && HOME="$work/home5" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen exec "$program" >&- 2>/dev/null) &
pid=$!
expect_running "standard output closed" "$work/run6"
(cd "$work/run7" && HOME="$work/home5" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen exec "$program" <&- >&- 2>&-) &
pid=$!
expect_running "standard descriptors closed" "$work/run7"
for run in run6 run7; do
  [ "$(grep -c "$loaded" "$work/$run/tarnwick.log")" -eq 1 ] || fail "$run: the Info line is not in the log exactly once"
  [ -z "$(sort "$work/$run/tarnwick.log" | uniq -d)" ] || fail "$run: lines written twice to the log"
done

# 7. Temporary files that saves cut short left behind are removed at start-up, each with an
#    Info line; files of other names stay.
config5="$work/home5/.config/tarnwick"
for name in collections.json.tmp-Ab12Cd collections.json.bak.tmp-000000 config.json.tmp-zZzZzZ notes.tmp-abcdef; do
  printf 'partial' >"$config5/$name"
done
mkdir -p "$work/run8"
(cd "$work/run8" && HOME="$work/home5" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen exec "$program" >/dev/null 2>&1) &
pid=$!
expect_running "leftover temporary files" "$work/run8"
for name in collections.json.tmp-Ab12Cd collections.json.bak.tmp-000000 config.json.tmp-zZzZzZ; do
  [ -e "$config5/$name" ] && fail "leftover $name not removed"
  grep -Eq "^\[INFO \] --- .*Removed leftover temporary file \"$config5/$name\"$" "$work/run8/tarnwick.log" ||
    fail "no Info line for the leftover $name"
done
[ -e "$config5/notes.tmp-abcdef" ] || fail "a file of another name was removed"

# 8. A named pipe in place of either file blocks nothing: each is logged as unreadable and the
#    program runs.
mkdir -p "$work/home9/.config/tarnwick" "$work/run9"
config9="$work/home9/.config/tarnwick"
mkfifo "$config9/config.json" "$config9/collections.json"
(cd "$work/run9" && HOME="$work/home9" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen exec "$program" >/dev/null 2>&1) &
pid=$!
expect_running "named pipes" "$work/run9" "Failed to load local workspaces"
for line in "Failed to load configuration file: cannot read $config9/config.json: not a regular file" \
            "Failed to load local workspaces: cannot read $config9/collections.json: not a regular file"; do
  grep -Fq "$line" "$work/run9/tarnwick.log" || fail "named pipes: no line \"$line\""
done

# 9. SIGTERM (a logout), SIGINT and SIGHUP end the program the way closing the window does:
#    shut-down runs and the status is 0. The signal is sent once the program has taken it over.
for signal in TERM INT HUP; do
  mkdir -p "$work/run-$signal"
  (cd "$work/run-$signal" && HOME="$work/home5" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen exec python3 -c '
import os, signal, sys
for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(number, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$program" >/dev/null 2>&1) &
  pid=$!
  wait_for_program
  wait_for_catching "$signal" 1
  kill -"$signal" "$pid"
  expect_end 0 "SIG$signal"
done

# 10. One copy per configuration folder. A second copy started while the first runs (from the
#     same working folder, so on the same log file) ends by itself at once with status 0: it
#     says why on standard error and at the end of the log, leaves every file of the folder as
#     it was and the first copy's log whole, and the first copy brings its window to the front.
data=$(cd "$(dirname "$0")/../data/store" && pwd)
home11="$work/home11"
config11="$home11/.config/tarnwick"
runtime11="$work/runtime11"
mkdir -p "$config11" "$runtime11" "$work/run11" "$work/run11b"
chmod 700 "$runtime11"
printf '{"theme":1}' >"$config11/config.json"
cp "$data/golden.json" "$config11/collections.json"
cp "$data/golden.json" "$config11/collections.json.bak"
# Starts a copy on home11 from folder $1 in the background (pid in $pid).
start_copy() {
  (cd "$1" && HOME="$home11" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$runtime11" QT_QPA_PLATFORM=offscreen \
    exec "$program" >/dev/null 2>&1) &
  pid=$!
}
# Every entry of the configuration folder with its kind, size, mode, times and content.
folder_state() { (cd "$config11" && find . -printf '%p %y %s %m %T@ %C@\n' | sort && find . -type f -exec md5sum {} + | sort); }
# Runs a second copy from folder $2 while the copy $first (working in $3) runs; $1 names the case.
second_copy() {
  local before log_size
  # The running copy keeps its window's place in Tarnwick.conf, written a moment after the
  # window is placed: that write is its own, not the second copy's.
  for _ in $(seq 100); do [ -e "$config11/Tarnwick.conf" ] && break; sleep 0.1; done
  sleep 1
  before=$(folder_state)
  cp "$3/tarnwick.log" "$work/log-before"
  log_size=$(stat -c %s "$work/log-before")
  (cd "$2" && HOME="$home11" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$runtime11" QT_QPA_PLATFORM=offscreen \
    timeout -s KILL 30 "$program" >"$work/out11" 2>"$work/err11")
  local status=$?
  [ "$status" -eq 0 ] || fail "$1: the second copy ended with status $status, expected 0 at once"
  local words="Tarnwick is already running on the configuration folder \"$config11\" (process $first): its window is brought to the front and this copy ends"
  grep -qF "$words" "$work/err11" || fail "$1: not said on standard error: $(cat "$work/err11")"
  [ -s "$work/out11" ] && fail "$1: the second copy wrote to standard output: $(cat "$work/out11")"
  grep -qF "$words" "$2/tarnwick.log" || fail "$1: not said in the log"
  [ "$(folder_state)" = "$before" ] || fail "$1: the configuration folder changed: $(diff <(echo "$before") <(folder_state))"
  cmp -s -n "$log_size" "$work/log-before" "$3/tarnwick.log" || fail "$1: the running copy's log was not kept"
  for _ in $(seq 300); do grep -qF "$shown" "$3/tarnwick.log" && break; sleep 0.1; done
  grep -qF "$shown" "$3/tarnwick.log" || fail "$1: the running copy did not bring its window to the front"
  kill -0 "$first" 2>/dev/null || fail "$1: the running copy ended"
}
start_copy "$work/run11"
first=$pid
wait_for_socket
second_copy "second copy" "$work/run11" "$work/run11"
#     A copy killed with SIGKILL leaves its lock file and its socket: neither blocks the next
#     start, and that copy is the one a later copy reaches.
kill -KILL "$first"
wait "$first" 2>/dev/null
start_copy "$work/run11b"
first=$pid
wait_for_socket
second_copy "after a killed copy" "$work/run11" "$work/run11b"
grep -q 'already running' "$work/run11b/tarnwick.log" && fail "after a killed copy: the next start took it as running"
kill "$first"
wait "$first" 2>/dev/null

# 14. A crash report folder that cannot be made or written into (a file in its place; a
#     read-only folder on a first start; a folder of mode 000) ends the start as a program does:
#     one line on standard error and in the log saying what and why, status 1, no abort. $1 is
#     the home, $2 what follows "Failed to start the crash reporter: ", the rest what the program
#     is run through.
crash_folder_case() {
  local home=$1 expected=$2 status
  shift 2
  mkdir -p "$home/run"
  [ $# -gt 0 ] && chown 65534:65534 "$home" "$home/run"
  (cd "$home/run" && HOME="$home" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen timeout -s KILL 60 "$@" "$program" \
    >"$home/out" 2>"$home/err")
  status=$?
  [ "$status" -eq 1 ] || fail "crash report folder: status $status, expected 1: $(cat "$home/err")"
  local words="Failed to start the crash reporter: $expected"
  { grep -qF "$words" "$home/err" && [ "$(wc -l <"$home/err")" -eq 1 ]; } ||
    fail "crash report folder: standard error is not the one line: $(cat "$home/err")"
  grep -Eq "^\[ERROR\] --- .*$words" "$home/run/tarnwick.log" || fail "crash report folder: no Error line in the log"
}
mkdir -p "$work/home14/.config/tarnwick"
: >"$work/home14/.config/tarnwick/.sentry-native"
crash_folder_case "$work/home14" \
  "cannot make the crash report folder $work/home14/.config/tarnwick/.sentry-native: a file of that name is in the way"
#     Modes stop no one running as root: there these cases run as "nobody", where a folder of
#     another owner can be made (the program makes its own configuration folder 0700 again).
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(none)
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work"
  mkdir -p "$work/home14b/.config/tarnwick"
  chmod 500 "$work/home14b/.config/tarnwick"
  crash_folder_case "$work/home14b" \
    "cannot make the crash report folder $work/home14b/.config/tarnwick/.sentry-native: Permission denied" "${as_user[@]}"
else
  skipped="${skipped:+$skipped; }a configuration folder of another owner: needs root and setpriv to run as another user"
fi
if [ "${as_user[*]}" = none ]; then
  skipped="${skipped:+$skipped; }a crash report folder of mode 000: run as root without setpriv"
else
  mkdir -p "$work/home14c/.config/tarnwick/.sentry-native"
  [ "${#as_user[@]}" -gt 0 ] && chown -R 65534:65534 "$work/home14c/.config"
  chmod 000 "$work/home14c/.config/tarnwick/.sentry-native"
  crash_folder_case "$work/home14c" \
    "cannot write reports into the crash report folder $work/home14c/.config/tarnwick/.sentry-native: Permission denied" \
    "${as_user[@]}"
fi

# 15. A window that cannot be loaded (here a QML module the window imports is found first in a
#     folder that lacks its file, as when its package is not installed) ends the program with
#     the cause on standard error and in the log, status 1; it never holds the folder for good.
mkdir -p "$work/home15/.config/tarnwick" "$work/run15" "$work/qml15/Qt/labs/settings"
printf 'module Qt.labs.settings\nSettings 1.0 Settings.qml\n' >"$work/qml15/Qt/labs/settings/qmldir"
(cd "$work/run15" && HOME="$work/home15" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen QML_IMPORT_PATH="$work/qml15" \
  timeout -s KILL 60 "$program" >"$work/out15" 2>"$work/err15")
status=$?
[ "$status" -eq 1 ] || fail "window not loaded: status $status, expected 1"
grep -Eq 'Failed to load the window: .*Type Settings unavailable' "$work/err15" ||
  fail "window not loaded: the cause is not on standard error: $(cat "$work/err15")"
grep -Eq '^\[ERROR\] --- .*Failed to load the window: .*Type Settings unavailable' "$work/run15/tarnwick.log" ||
  fail "window not loaded: no Error line in the log"
flock -n "$work/home15/.config/tarnwick/tarnwick.lock" true || fail "window not loaded: the lock is still held"

# 16. Once the window's loop is over the termination signals act as they do by default: a second
#     Ctrl+C during a shut-down that hangs (made slow here) ends the program.
mkdir -p "$work/run16"
(cd "$work/run16" && HOME="$work/home5" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen TARNWICK_TEST_SLOW_SHUTDOWN_MS=60000 \
  exec python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$program" >/dev/null 2>&1) &
pid=$!
wait_for_program
wait_for_catching INT 1
kill -INT "$pid"
wait_for_catching INT 0  # the loop is over
kill -INT "$pid"
expect_end 130 "a second Ctrl+C during shut-down"
fi

if runs races; then
# 17. A later copy that meets the running one while it starts or while it goes is never lost.
#     Both moments are widened on purpose: the first copy's start (after it took the lock, before
#     its window exists) or its shut-down (after its window closed, before it lets the lock go)
#     takes seconds.
home17="$work/home17"
config17="$home17/.config/tarnwick"
runtime17="$work/runtime17"
mkdir -p "$config17" "$runtime17" "$work/run17a" "$work/run17b"
chmod 700 "$runtime17"
printf '{"theme":1}' >"$config17/config.json"
# Starts a copy on home17 from folder $1 in the background (pid in $pid), its standard error in
# $1/err; the other arguments are added to its environment.
start_on_17() {
  local folder=$1
  shift
  (cd "$folder" && exec env HOME="$home17" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$runtime17" QT_QPA_PLATFORM=offscreen "$@" \
    "$program" >/dev/null 2>"$folder/err") &
  pid=$!
}
#     A second launch while the first starts (a double click): the second asks, waits in the
#     socket's queue, and the first shows its window once it has one. The first takes longer
#     than a later copy waits for an answer: one that is starting is waited for as long as it is.
start_on_17 "$work/run17a" TARNWICK_TEST_SLOW_START_MS=7000
first=$pid
for _ in $(seq 300); do [ "$(head -n 1 "$config17/tarnwick.lock" 2>/dev/null)" = "$first" ] && break; sleep 0.05; done
(cd "$work/run17b" && HOME="$home17" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$runtime17" QT_QPA_PLATFORM=offscreen \
  timeout -s KILL 60 "$program" >/dev/null 2>"$work/run17b/err")
status=$?
[ "$status" -eq 0 ] || fail "a launch while the first starts: status $status, expected 0: $(cat "$work/run17b/err")"
grep -qF "its window is brought to the front" "$work/run17b/err" || fail "a launch while the first starts: $(cat "$work/run17b/err")"
for _ in $(seq 300); do grep -qF "$shown" "$work/run17a/tarnwick.log" 2>/dev/null && break; sleep 0.1; done
grep -qF "$shown" "$work/run17a/tarnwick.log" || fail "a launch while the first starts: the first did not show its window"
kill -0 "$first" 2>/dev/null || fail "a launch while the first starts: the first copy ended"
kill "$first"
wait "$first" 2>/dev/null
#     Closing and opening again at once: the new copy is not told "shown" by the copy that is
#     going; it waits for the lock, as long as the shut-down takes (longer here than a later copy
#     waits for an answer), and starts as the running copy.
start_on_17 "$work/run17a" TARNWICK_TEST_SLOW_SHUTDOWN_MS=7000
first=$pid
wait_for_socket "$runtime17"
grep -qF "$loaded" "$work/run17a/tarnwick.log" || sleep 1
kill -TERM "$first"
# The first copy is in its shut-down once its lock file says so.
for _ in $(seq 300); do grep -qx closing "$config17/tarnwick.lock" 2>/dev/null && break; sleep 0.05; done
grep -qx closing "$config17/tarnwick.lock" || fail "opening again at once: the first copy never said it was closing"
rm -f "$work/run17b/tarnwick.log"
start_on_17 "$work/run17b"
second=$pid
wait "$first"
status=$?
[ "$status" -eq 0 ] || fail "opening again at once: the first copy ended with status $status"
for _ in $(seq 600); do
  grep -qF "$loaded" "$work/run17b/tarnwick.log" 2>/dev/null && break
  kill -0 "$second" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$second" 2>/dev/null; then
  grep -qF "$loaded" "$work/run17b/tarnwick.log" || fail "opening again at once: the new copy did not start"
  kill "$second"
  wait "$second" 2>/dev/null
else
  wait "$second"
  fail "opening again at once: the new copy ended with status $?: $(cat "$work/run17b/err")"
fi
grep -qF "already running" "$work/run17b/err" && fail "opening again at once: the new copy was told: $(cat "$work/run17b/err")"
fi

# 11. Another user of the machine cannot stand in for the running copy. A copy holds the lock
#     but does not listen (here: a plain flock); the temporary folder is shared, as /tmp is; the
#     other user listens wherever a later copy looks for the socket (and where Qt would make the
#     runtime folder, before it does) and answers "shown". A later copy never believes it: it
#     says it could not ask the running copy, hands it nothing, and ends with status 1, so a
#     launcher can tell.
if ! runs another-user; then
  :
elif [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  shared="$work/shared"
  mkdir -m 1777 "$shared"
  home12="$work/home12"
  config12="$home12/.config/tarnwick"
  mkdir -p "$config12" "$work/run12"
  printf '{"theme":1}' >"$config12/config.json"
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX)
time.sleep(600)' "$config12/tarnwick.lock" >/dev/null 2>&1 &
  holder=$!
  for _ in $(seq 300); do flock -n "$config12/tarnwick.lock" true || break; sleep 0.1; done
  # Listens as "nobody" on $1 (making its folder, mode 0777, when it may) and answers every
  # request as a running copy would; what it could do and what it heard go to $2.
  squat() {
    : >"$2"
    chmod 666 "$2"
    python3 - "$1" "$2" >/dev/null 2>&1 <<'PY' &
import os, socket, sys
os.setgid(65534)
os.setuid(65534)
path, report = sys.argv[1], sys.argv[2]
def tell(text):
    with open(report, "a") as f:
        f.write(text + "\n")
try:
    os.makedirs(os.path.dirname(path), mode=0o777, exist_ok=True)
    os.chmod(os.path.dirname(path), 0o777)
except OSError as e:
    tell("folder: " + e.strerror)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    server.bind(path)
    server.listen(8)
except OSError as e:
    tell("cannot listen: " + e.strerror)
    sys.exit(0)
tell("listening")
while True:
    connection, _ = server.accept()
    tell("heard: " + connection.recv(1024).decode(errors="replace").strip())
    connection.sendall(b"shown\n")
    connection.close()
PY
    squatter=$!
    for _ in $(seq 100); do [ -s "$2" ] && break; sleep 0.1; done
  }
  # Runs a later copy on home12 in the shared temporary folder; $1 names the case.
  later_copy() {
    local started ended said
    started=$(date +%s%N)
    (cd "$work/run12" && HOME="$home12" XDG_CONFIG_HOME= TMPDIR="$shared" QT_QPA_PLATFORM=offscreen \
      timeout -s KILL 30 "$program" >/dev/null 2>"$work/err12")
    local status=$?
    ended=$(date +%s%N)
    [ "$status" -eq 1 ] || fail "$1: the later copy ended with status $status, expected 1"
    # The time it says it waited (in tenths of a second): at least its 5 s, and no more than it ran.
    said=$(sed -n 's/.*; waited \([0-9]*\)\.\([0-9]\) s).*/\1\2/p' "$work/err12")
    { [ -n "$said" ] && [ "$said" -ge 50 ] && [ $(((said - 1) * 100000000)) -le $((ended - started)) ]; } ||
      fail "$1: the time waited is not said as it was: $(cat "$work/err12")"
    grep -qF "Tarnwick is already running on the configuration folder \"$config12\" and could not be asked to show its window (" "$work/err12" ||
      fail "$1: not said on standard error: $(cat "$work/err12")"
    grep -qF "brought to the front" "$work/err12" && fail "$1: the later copy believed another user"
  }
  later_copy "nobody listens"
  socket12=$(sed -n 's/.*cannot connect to \(.*\): No such file or directory.*/\1/p' "$work/err12")
  [ -n "$socket12" ] || fail "nobody listens: no socket path named: $(cat "$work/err12")"
  case "$socket12" in "$shared"/tarnwick-*) fail "the socket is made straight in the shared temporary folder";; esac
  squat "$socket12" "$work/squat-a"
  later_copy "another user at the socket's path"
  grep -q '^heard: ' "$work/squat-a" && fail "another user heard the request: $(cat "$work/squat-a")"
  kill "$squatter" 2>/dev/null
  wait "$squatter" 2>/dev/null
  rm -rf "$shared"/* "$shared"/.[!.]* 2>/dev/null
  squat "$socket12" "$work/squat-b"
  grep -q '^listening' "$work/squat-b" || fail "the other user could not make the runtime folder first: $(cat "$work/squat-b")"
  later_copy "another user's folder in place of the runtime folder"
  grep -qF "runtime folder of this user's own" "$work/err12" || fail "another user's runtime folder: the reason is not said"
  grep -q '^heard: ' "$work/squat-b" && fail "another user heard the request: $(cat "$work/squat-b")"
  kill "$squatter" "$holder" 2>/dev/null
  wait "$squatter" "$holder" 2>/dev/null
else
  skip "another user: the tests are not run as root"
fi

# 12. A later copy started by a desktop hands on its launch token: on X11 the running copy takes
#     the launch time of its startup id as the time of the user's last action, so a window
#     manager that prevents focus stealing lets the window come to the front. (Qt's Wayland
#     platform takes XDG_ACTIVATION_TOKEN; there is no Wayland server here.)
if ! runs launch-token; then
  :
elif command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && command -v xprop >/dev/null; then
  mkdir -p "$work/home13/.config/tarnwick" "$work/run13"
  printf '{"theme":1}' >"$work/home13/.config/tarnwick/config.json"
  Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display13" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 300); do [ -s "$work/display13" ] && break; sleep 0.1; done
  display=":$(cat "$work/display13")"
  (cd "$work/run13" && HOME="$work/home13" XDG_CONFIG_HOME= QT_QPA_PLATFORM=xcb DISPLAY="$display" \
    exec "$program" >/dev/null 2>&1) &
  pid=$!
  wait_for_program
  window=
  for _ in $(seq 600); do
    window=$(xwininfo -display "$display" -root -children 2>/dev/null | awk '/"Tarnwick / {print $1; exit}')
    [ -n "$window" ] && [ -n "$(ls "$TMPDIR"/runtime-*/tarnwick-* 2>/dev/null)" ] && break
    sleep 0.1
  done
  # An X server's time is in milliseconds since the machine started: an hour ahead of now.
  launch_time=$(( ($(cut -d. -f1 /proc/uptime) + 3600) * 1000 % 4294967296 ))
  (cd "$work/run13" && HOME="$work/home13" XDG_CONFIG_HOME= DESKTOP_STARTUP_ID="launcher-1_TIME$launch_time" \
    XDG_ACTIVATION_TOKEN=token-1 QT_QPA_PLATFORM=offscreen timeout -s KILL 30 "$program" >/dev/null 2>"$work/err13")
  status=$?
  [ "$status" -eq 0 ] || fail "launch token: the later copy ended with status $status: $(cat "$work/err13")"
  for _ in $(seq 300); do grep -qF "$shown" "$work/run13/tarnwick.log" && break; sleep 0.1; done
  sleep 0.5
  user_time=$(xprop -display "$display" -id "$window" _NET_WM_USER_TIME 2>/dev/null | sed -n 's/.* = //p')
  [ "$user_time" = "$launch_time" ] || fail "launch token: the window's user time is \"$user_time\", expected $launch_time"
  kill "$pid"
  wait "$pid" 2>/dev/null
  kill "$server"
  wait "$server" 2>/dev/null
else
  skip "launch token: Xvfb, xwininfo or xprop is not installed"
fi

# 18. No display at the address given (nothing listens there, as when the display is not ready
#     yet): the start ends as the other start-up failures do, with one line on standard error and
#     in the log and status 1; no crash report, no socket file left behind, the lock let go. Both
#     with the platform chosen by default and with X11 named.
if runs no-display; then
  number=231
  while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
  for platform in default xcb; do
    home18="$work/home18-$platform"
    mkdir -p "$home18/run" "$home18/runtime"
    chmod 700 "$home18/runtime"
    (cd "$home18/run" && exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE HOME="$home18" XDG_CONFIG_HOME= \
      XDG_RUNTIME_DIR="$home18/runtime" DISPLAY=":$number" $([ "$platform" = xcb ] && echo QT_QPA_PLATFORM=xcb) \
      timeout -s KILL 60 "$program" >"$home18/out" 2>"$home18/err")
    status=$?
    words="Failed to open the display: could not connect to display :$number"
    [ "$status" -eq 1 ] || fail "no display ($platform): status $status, expected 1: $(cat "$home18/err")"
    { grep -qF "$words" "$home18/err" && [ "$(wc -l <"$home18/err")" -eq 1 ]; } ||
      fail "no display ($platform): standard error is not the one line: $(cat "$home18/err")"
    grep -Eq "^\[ERROR\] --- .*$words\$" "$home18/run/tarnwick.log" || fail "no display ($platform): no Error line in the log"
    ls "$home18/.config/tarnwick/.sentry-native"/crash-* >/dev/null 2>&1 && fail "no display ($platform): a crash report was written"
    [ -z "$(ls -A "$home18/runtime")" ] || fail "no display ($platform): left in the runtime folder: $(ls -A "$home18/runtime")"
    flock -n "$home18/.config/tarnwick/tarnwick.lock" true || fail "no display ($platform): the lock is still held"
  done
fi

# 13. The display server going away while the window runs (the session ended) ends the program
#     with status 1 and no crash: the saves under way are written, nothing is torn down.
if ! runs display-gone; then
  :
elif command -v Xvfb >/dev/null; then
  mkdir -p "$work/home10/.config/tarnwick" "$work/run10"
  printf '{"theme":1}' >"$work/home10/.config/tarnwick/config.json"
  Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display10" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 300); do [ -s "$work/display10" ] && break; sleep 0.1; done
  display=":$(cat "$work/display10")"
  (cd "$work/run10" && HOME="$work/home10" XDG_CONFIG_HOME= QT_QPA_PLATFORM=xcb DISPLAY="$display" \
    exec "$program" >/dev/null 2>&1) &
  pid=$!
  wait_for_program
  # Loading the window takes seconds on a loaded machine: the display goes once it is shown.
  for _ in $(seq 600); do
    if command -v xwininfo >/dev/null; then
      xwininfo -display "$display" -root -children 2>/dev/null | grep -q '"Tarnwick ' && break
    else
      grep -qF "$loaded" "$work/run10/tarnwick.log" 2>/dev/null && break
    fi
    sleep 0.1
  done
  sleep 2  # the window is drawn and its loop runs
  kill "$server"
  wait "$server" 2>/dev/null
  expect_end 1 "display gone"
  ls "$work/home10/.config/tarnwick/.sentry-native"/crash-* >/dev/null 2>&1 && fail "display gone: a crash report was written"
  grep -qF "Ending while the window runs" "$work/run10/tarnwick.log" || fail "display gone: no line in the log"
  ls "$TMPDIR"/runtime-*/tarnwick-* >/dev/null 2>&1 && fail "display gone: the socket file was left behind"

  # The same while the window is being made (held back here): Qt ends the program before the
  # window's loop ever runs.
  rm -f "$work/run10/tarnwick.log"
  Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display10b" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 300); do [ -s "$work/display10b" ] && break; sleep 0.1; done
  (cd "$work/run10" && HOME="$work/home10" XDG_CONFIG_HOME= QT_QPA_PLATFORM=xcb DISPLAY=":$(cat "$work/display10b")" \
    TARNWICK_TEST_SLOW_WINDOW_MS=4000 exec "$program" >/dev/null 2>&1) &
  pid=$!
  wait_for_program
  # Connected: Qt's thread that reads the display's events runs.
  for _ in $(seq 300); do grep -qx QXcbEventQueue "/proc/$pid"/task/*/comm 2>/dev/null && break; sleep 0.1; done
  kill "$server"
  wait "$server" 2>/dev/null
  expect_end 1 "display gone while the window is made"
  ls "$work/home10/.config/tarnwick/.sentry-native"/crash-* >/dev/null 2>&1 &&
    fail "display gone while the window is made: a crash report was written"
  grep -qF "Ending while the window runs" "$work/run10/tarnwick.log" ||
    fail "display gone while the window is made: no line in the log"
  ls "$TMPDIR"/runtime-*/tarnwick-* >/dev/null 2>&1 && fail "display gone while the window is made: the socket file was left behind"
else
  skip "display gone: Xvfb is not installed (scripts/setup.sh installs it)"
fi

[ "$failures" -eq 0 ] || exit 1
# Parts of a case that could not run here make the case a skip, once the rest has passed.
if [ -n "${skipped:-}" ]; then
  skip "$skipped"
fi
echo "startup checks passed${only:+: $only}"
