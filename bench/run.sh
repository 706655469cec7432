#!/usr/bin/env bash
# Builds the benchmark programs (optimised) and runs each of them, then the
# benchmark scripts. Every program ends with a line "ratio NAME X.XX".
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBOVARIS_BUILD_BENCH=ON -DBOVARIS_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "${BENCH_JOBS:-6}"
status=0
for src in bench/*.cpp; do
  name=$(basename "$src" .cpp)
  [ -x "$BUILD_DIR/bench/$name" ] || continue  # a support source, not a program
  echo "== $name"
  "$BUILD_DIR/bench/$name" --benchmark_color=false "$@" || status=1
done
# benchmark scripts take the build folder as their first argument
for script in bench/*.sh; do
  [ "$(basename "$script")" = run.sh ] && continue
  echo "== $(basename "$script" .sh)"
  bash "$script" "$BUILD_DIR" || status=1
done
exit $status
