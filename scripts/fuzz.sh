#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs the collections.json reader fuzzer for N seconds (default 60) and each importer
# fuzzer (Postman collection, Insomnia export, Postman environment) for M seconds (default N).
#   scripts/fuzz.sh [SECONDS] [IMPORTER_SECONDS]   FUZZ_BUILD_DIR overrides the build folder (build-fuzz)
#   scripts/fuzz.sh --targets [SECONDS] [IMPORTER_SECONDS]   names each target and its time, runs nothing
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
list=0
if [ "${1:-}" = --targets ]; then list=1; shift; fi
seconds=${1:-60}
import_seconds=${2:-$seconds}
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
targets=(fuzz_workspaces_reader fuzz_postman_collection fuzz_insomnia_collection fuzz_postman_environment)
# The seconds a target runs: the workspaces reader gets the first figure, the importers the second.
time_of() { [ "$1" = fuzz_workspaces_reader ] && echo "$seconds" || echo "$import_seconds"; }
if [ "$list" -eq 1 ]; then
  for target in "${targets[@]}"; do echo "$target $(time_of "$target")s"; done
  exit 0
fi

generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ] && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNWICK_FUZZ=ON -DTARNWICK_GUI=OFF -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"${FUZZ_JOBS:-4}"
mkdir -p "$build/artifacts"

# run TARGET DICTIONARY SEED_FILES...
run() {
  local target=$1 time dict=$2
  time=$(time_of "$target")
  shift 2
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp "$@" "$corpus"/
  # stdout and stderr of the target are closed (the readers log warnings); libFuzzer and the
  # sanitizers still report through their own copy of stderr.
  "$build/fuzz/$target" -max_total_time="$time" -close_fd_mask=3 -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$dict" \
    -artifact_prefix="$build/artifacts/$target-" "$corpus"
  echo "fuzz: $target, no finding in ${time}s"
}

data="$here/tests/data"
run fuzz_workspaces_reader "$here/fuzz/workspaces.dict" "$data"/store/*.json
run fuzz_postman_collection "$here/fuzz/import.dict" "$data"/io/postman_*.json
run fuzz_insomnia_collection "$here/fuzz/import.dict" "$data"/io/insomnia_*.json
run fuzz_postman_environment "$here/fuzz/import.dict" "$data"/io/env_*.json
