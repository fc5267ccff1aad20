#!/usr/bin/env bash
# The instructions of one row-by-row call (SQLFetch or SQLGetData), counted
# by callgrind over 300,000 calls of bench_row_calls:
#
#   bench/row_calls_callgrind.sh [library]
#
# library: a build of the test driver library (default: the one the
# benchmark was built with), so that two builds can be compared.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/normal/bench/bench_row_calls"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
  export FERROW_ROW_CALLS_LIBRARY="$1"
fi
calls=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/out.%p" \
          "$program" 2>"$work/valgrind.log" | awk '/^calls/ { print $2 }')
[ -n "$calls" ] || { cat "$work/valgrind.log" >&2; exit 1; }
instructions=$(cat "$work"/out.* | awk '/^summary:/ { total += $2 } END { print total }')
awk -v i="$instructions" -v c="$calls" 'BEGIN { printf "%.0f instructions in %d calls: %.1f a call\n", i, c, i / c }'
