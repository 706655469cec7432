#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the desktop program on the
# embedded default database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

# The embedded default database: a copy of the empty starter when none exists yet.
if [ -n "${BOVARIS_DATA_ROOT:-}" ]; then
  DATA_ROOT=$BOVARIS_DATA_ROOT
elif { [ -d /var/lib/bovaris ] && [ -w /var/lib/bovaris ]; } || { [ ! -e /var/lib/bovaris ] && [ -w /var/lib ]; }; then
  DATA_ROOT=/var/lib/bovaris
else
  DATA_ROOT=${XDG_DATA_HOME:-$HOME/.local/share}
fi
DEFAULT_DB="$DATA_ROOT/NorvaSoft/Bovaris8/Data Productie/BOVARIS.FDB"
if [ ! -f "$DEFAULT_DB" ]; then
  mkdir -p "$(dirname "$DEFAULT_DB")"
  cp "$BUILD_DIR/db/BovarisNE.FDB" "$DEFAULT_DB.tmp" && mv "$DEFAULT_DB.tmp" "$DEFAULT_DB"
  echo "Created the default database: $DEFAULT_DB"
fi

if [ -x "$BUILD_DIR/desktop/app/Bovaris" ]; then
  exec "$BUILD_DIR/desktop/app/Bovaris" "$@"
fi
echo "Everything is built; the desktop program is not built yet."
