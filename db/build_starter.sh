#!/usr/bin/env bash
# Builds the empty starter farm database from the structure scripts.
#   build_starter.sh <firebird root> <sql dir> <output .FDB>
# The scripts NN_<what>.sql run in lexical order, each in its own isql session
# that stops at the first error. The database is built in a temporary file and
# moved into place only when every script succeeded, after a sweep that
# leaves no old record versions in it.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <firebird root> <sql dir> <output .FDB>" >&2
  exit 2
fi

export FIREBIRD="$1"
sql_dir="$2"
output="$3"
isql="${ISQL:-isql-fb}"

out_dir="$(dirname "$output")"
mkdir -p "$out_dir"
tmp_db="$(mktemp "$out_dir/.starter.XXXXXX")"
log="$output.log"
rm -f "$tmp_db"
trap 'rm -f "$tmp_db"' EXIT

mapfile -t scripts < <(LC_ALL=C find "$sql_dir" -maxdepth 1 -name '*.sql' -printf '%f\n' | LC_ALL=C sort)
if [ ${#scripts[@]} -eq 0 ]; then
  echo "build_starter: no scripts in $sql_dir" >&2
  exit 1
fi

: > "$log"
if ! echo "CREATE DATABASE '$tmp_db' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;" |
     "$isql" -q -b -ch UTF8 >> "$log" 2>&1; then
  echo "build_starter: could not create the database:" >&2
  cat "$log" >&2
  exit 1
fi

for s in "${scripts[@]}"; do
  echo "-- $s" >> "$log"
  if ! "$isql" -q -b -e -ch UTF8 -u SYSDBA -i "$sql_dir/$s" "$tmp_db" > "$log.part" 2>&1; then
    cat "$log.part" >> "$log"
    echo "build_starter: $sql_dir/$s failed:" >&2
    tail -n 40 "$log.part" >&2
    rm -f "$log.part"
    exit 1
  fi
  # isql -b does not fail on every kind of error; any error text fails the build.
  if grep -q -e '^Statement failed' -e '^SQLSTATE' "$log.part"; then
    cat "$log.part" >> "$log"
    echo "build_starter: $sql_dir/$s reported an error:" >&2
    tail -n 40 "$log.part" >&2
    rm -f "$log.part"
    exit 1
  fi
  cat "$log.part" >> "$log"
  rm -f "$log.part"
done

# The scripts leave old record versions behind in the system tables; a sweep
# with no one else attached removes them, so the starter holds none.
if ! "${GFIX:-gfix}" -sweep -user SYSDBA "$tmp_db" >> "$log" 2>&1; then
  echo "build_starter: the sweep of the built database failed:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi

chmod 0644 "$tmp_db"
mv -f "$tmp_db" "$output"
trap - EXIT
echo "build_starter: $output (${#scripts[@]} scripts)"
