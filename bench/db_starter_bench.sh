#!/usr/bin/env bash
# Times the starter database: building it from the structure scripts (target
# under 15 s) and making a fresh copy of it, as the tests do (target under 100 ms).
#   bash bench/db_starter_bench.sh [build dir] [copies]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
copies="${2:-20}"
fbroot="$build/firebird_root"
if [ ! -f "$fbroot/firebird.conf" ]; then
  echo "db_starter_bench: no Firebird root in $build (configure the build first)" >&2
  exit 1
fi

work="$(mktemp -d /tmp/bovaris_bench_XXXXXX)"
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

t0=$(now_ns)
bash "$root/db/build_starter.sh" "$fbroot" "$root/db/sql" "$work/BovarisNE.FDB" > /dev/null
t1=$(now_ns)
build_ms=$(( (t1 - t0) / 1000000 ))
size_kb=$(( $(stat -c %s "$work/BovarisNE.FDB") / 1024 ))
scripts=$(find "$root/db/sql" -maxdepth 1 -name '*.sql' | wc -l)

total=0
max=0
for ((i = 1; i <= copies; i++)); do
  c0=$(now_ns)
  cp "$work/BovarisNE.FDB" "$work/copy_$i.FDB"
  c1=$(now_ns)
  us=$(( (c1 - c0) / 1000 ))
  total=$(( total + us ))
  (( us > max )) && max=$us
  rm -f "$work/copy_$i.FDB"
done
avg=$(( total / copies ))

verdict() { if (( $1 < $2 )); then echo "ok"; else echo "OVER TARGET"; fi; }

printf 'starter build : %6d ms  (%d scripts, %d KiB)  target < 15000 ms  %s\n' \
  "$build_ms" "$scripts" "$size_kb" "$(verdict "$build_ms" 15000)"
printf 'fresh copy    : %6d.%03d ms average, %d.%03d ms max over %d copies  target < 100 ms  %s\n' \
  $((avg / 1000)) $((avg % 1000)) $((max / 1000)) $((max % 1000)) "$copies" "$(verdict "$max" 100000)"
