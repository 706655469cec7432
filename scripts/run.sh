#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the desktop program on the
# embedded default database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
if [ -x "$BUILD_DIR/desktop/app/Bovaris" ]; then
  exec "$BUILD_DIR/desktop/app/Bovaris" "$@"
fi
echo "Everything is built; the desktop program is not built yet."
