#!/usr/bin/env bash
# Runs atspi_test.py in a D-Bus session of its own under a virtual X server: atspi_test.sh PROBE.
# Skipped (status 77) where the machine lacks Xvfb, a D-Bus session runner, the AT-SPI bus or
# Python's D-Bus module.
set -u
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is missing"; exit 77; }
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "SKIP: python3-dbus is missing"; exit 77; }
exec xvfb-run -a dbus-run-session -- /usr/bin/python3 "$here/atspi_test.py" "$1"
