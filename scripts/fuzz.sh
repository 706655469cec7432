#!/usr/bin/env bash
# Builds the JSON segment fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time.
#   FUZZ_TIME      seconds to run (default 60)
#   FUZZ_BUILD_DIR where the binary and the working corpus go (default build-fuzz)
#   FUZZ_JOBS      parallel fuzzing jobs (default 1)
# Extra arguments are passed to the fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${FUZZ_BUILD_DIR:-build-fuzz}
TIME=${FUZZ_TIME:-60}
JOBS=${FUZZ_JOBS:-1}
mkdir -p "$OUT/corpus" "$OUT/artifacts"

SOURCES=(core/text/types.cpp core/text/core_functions.cpp core/text/data_root.cpp core/text/json_keys.cpp core/text/json_segments.cpp)
clang++ -std=c++20 -g -O1 -Wall -Wextra -I. \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  fuzz/json_segments_fuzz.cpp "${SOURCES[@]}" -o "$OUT/json_segments_fuzz"

cp -n fuzz/corpus/* "$OUT/corpus/" 2>/dev/null || true
PARALLEL=()
((JOBS > 1)) && PARALLEL=(-jobs="$JOBS" -workers="$JOBS")
# Run inside the build folder: parallel jobs write their fuzz-N.log files there.
cd "$OUT"
./json_segments_fuzz -max_total_time="$TIME" "${PARALLEL[@]}" -artifact_prefix=artifacts/ -max_len=8192 "$@" corpus
