#!/usr/bin/env bash
# The client instructions of one one-row statement on a table, counted by
# callgrind over 200 statements of bench_statement_cost on each road after
# its first runs, beside the generated TCLIService client making its calls
# for the same text: a synchronous road beside the client's synchronous
# statement, an asynchronous one beside the client's asynchronous statement
# (runAsync and its status polls). The test server runs as a child process,
# uncounted. Target: within 2x the generated client on both synchronous
# roads, on the default profile (V10) and on the extension profile (direct
# results).
#
#   bench/statement_cost_callgrind.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/normal/bench/bench_statement_cost"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! valgrind --tool=callgrind --callgrind-out-file="$work/out.%p" "$program" >"$work/counted.txt" \
       2>"$work/valgrind.log"; then
  cat "$work/valgrind.log" >&2
  echo "a statement failed or lost its row" >&2
  exit 1
fi
statements=$(awk '/^statements/ { print $2 }' "$work/counted.txt")
[ -n "$statements" ] || { cat "$work/valgrind.log" >&2; exit 1; }
# Each dump names what it counted in its trigger line.
# In the order of the dumps (out.PID.1, .2, ... .12).
for dump in $(ls -v "$work"/out.*.*); do
  awk '/^desc: Trigger: Client Request: / { sub(/^desc: Trigger: Client Request: /, ""); name = $0 }
       /^summary:/ { print $2 "\t" name }' "$dump"
done | awk -F'\t' -v n="$statements" '
  { instructions[$2] = $1 / n; order[++count] = $2 }
  END {
    for (i = 1; i <= count; ++i) {
      name = order[i]
      # Each road beside the generated client on the same profile, run
      # the same way.
      suffix = (name ~ / \(extensions\)$/) ? " (extensions)" : ""
      way = (name ~ /asynchronous/) ? " asynchronous" : ""
      reference = instructions["generated client" way suffix]
      printf "%-47s %9.0f instructions a statement  %5.2fx the generated client%s\n", name, instructions[name], instructions[name] / reference, way
    }
  }'
