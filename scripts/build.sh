#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/: build.sh [TARGET...] builds the
# targets named (the program alone is `tarnwick`), or everything (tests and benchmarks too) when
# none is named.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$here/build" -j"$(nproc)" "${targets[@]}"
