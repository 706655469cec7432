#!/usr/bin/env bash
# Times the core manager's print_service_name from process start to exit, as
# the update engine runs it to learn a service's name, and prints the median.
#   bash bench/service_print_name.sh [build dir] [runs]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-11}"
exe="$build/services/core_manager/BovarisCoreManagerService"
if [ ! -x "$exe" ]; then
  echo "service_print_name: $exe is not built" >&2
  exit 1
fi

work="$(mktemp -d /tmp/bovaris_bench_XXXXXX)"
trap 'rm -rf "$work"' EXIT
export BOVARIS_DATA_ROOT="$work/data" BOVARIS_CONFIG_DIR="$work/config"
mkdir -p "$BOVARIS_CONFIG_DIR"

now_ns() { date +%s%N; }
"$exe" print_service_name > /dev/null  # warm-up
times=()
for ((i = 0; i < runs; i++)); do
  t0=$(now_ns)
  name=$("$exe" print_service_name)
  t1=$(now_ns)
  [ "$name" = "BovarisCoreManager_1" ] || { echo "unexpected output: $name" >&2; exit 1; }
  times+=($(( (t1 - t0) / 1000000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "print_service_name median ${median} ms over ${runs} runs"
echo "time service_print_service_name ${median} ms"
