#!/usr/bin/env bash
# Builds the program alone and starts it. On a checkout already set up and configured by
# scripts/build.sh (or scripts/test.sh), the package check and the configure step are left out:
# the build tool configures again by itself when a CMake file changed. Otherwise (a fresh
# machine or checkout, or setup.sh changed since it last ran) it installs what is missing and
# configures first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
if [ -f "$build/build.ninja" ] && [ "$(cat "$build/.setup-done" 2>/dev/null)" = "$(sha256sum <"$here/scripts/setup.sh")" ]; then
  cmake --build "$build" -j"$(nproc)" --target tarnwick
else
  "$here/scripts/build.sh" tarnwick
fi
exec "$build/tarnwick" "$@"
