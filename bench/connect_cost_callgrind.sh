#!/usr/bin/env bash
# The instructions of one connect and disconnect through unixODBC over each
# transport and of psqlODBC's, plain and over TLS, counted by callgrind over
# the cycles of bench_connect_cost after the first of each kind:
#
#   bench/connect_cost_callgrind.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/normal/bench/bench_connect_cost"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/out.%p" \
  "$program" >"$work/cycles.txt" 2>"$work/valgrind.log" || { cat "$work/valgrind.log" >&2; exit 1; }
grep -v '^==' "$work/valgrind.log" >&2 || true
# Each dump names its cycle in its trigger line ("Client Request: binary").
for dump in "$work"/out.*; do
  awk '/^desc: Trigger: Client Request:/ { name = $NF } /^summary:/ { print name, $2 }' "$dump"
done >"$work/counts.txt"
awk 'NR == FNR { cycles[$2] = $3; next }
     ($1 in cycles) { printf "%-9s %12.0f instructions a cycle\n", $1, $2 / cycles[$1] }' \
  <(grep '^cycles ' "$work/cycles.txt") "$work/counts.txt"
