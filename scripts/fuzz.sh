#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs the collections.json reader fuzzer for N seconds (default 60).
#   scripts/fuzz.sh [SECONDS]        FUZZ_BUILD_DIR overrides the build folder (build-fuzz)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ] && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNWICK_FUZZ=ON -DTARNWICK_GUI=OFF -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzz_workspaces_reader -j"${FUZZ_JOBS:-4}"

corpus="$build/corpus/workspaces"
mkdir -p "$corpus" "$build/artifacts"
cp "$here"/tests/data/store/*.json "$corpus"/
# stdout and stderr of the target are closed (the reader logs warnings); libFuzzer and the
# sanitizers still report through their own copy of stderr.
"$build/fuzz/fuzz_workspaces_reader" -max_total_time="$seconds" -close_fd_mask=3 -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -dict="$here/fuzz/workspaces.dict" \
  -artifact_prefix="$build/artifacts/" "$corpus"
echo "fuzz: no finding in ${seconds}s"
