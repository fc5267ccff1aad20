#!/usr/bin/env bash
# Builds the normal build if needed, runs every benchmark and prints each
# figure beside its reference measured in the same run (the standard library,
# ICU, memcpy, or the plain path a fast one replaces). A reference is the
# benchmark of the same name followed by " [ref: what]"; the ratio says how
# far ahead of it we are, which holds from machine to machine where a time
# does not. A pair measured in interleaved repetitions is compared by the
# medians of its repetitions.
#
#   scripts/bench.sh                  every benchmark
#   scripts/bench.sh siconv           only the programs whose name contains "siconv"
#   scripts/bench.sh '' --benchmark_min_time=1   extra arguments go to each program
#
# FERROW_JOBS caps the build's parallelism where several builds share one
# machine, as in scripts/test.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/normal"
filter=${1:-}
[ $# -gt 0 ] && shift

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROW_WERROR=ON
fi
cmake --build "$build" --parallel "${FERROW_JOBS:-$(nproc)}"

shopt -s nullglob
status=0
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  echo "=== $name"
  csv=$(mktemp)
  if ! "$program" --benchmark_format=csv "$@" >"$csv" 2>/dev/null; then
    echo "    failed" >&2
    status=1
  fi
  # Columns: name, iterations, real_time, cpu_time, time_unit,
  # bytes_per_second, items_per_second, label, error_occurred, error_message.
  awk -F, '
    function strip(s) { gsub(/"/, "", s); gsub(/\034/, ",", s); return s }
    function figure(i) {
      if (bps[i] != "") return sprintf("%8.2f GB/s", bps[i] / 1e9)
      if (ips[i] != "") return sprintf("%8.2f M/s", ips[i] / 1e6)
      return sprintf("%8.1f %s", cpu[i], unit[i])
    }
    # How many times faster than the reference: by throughput when both have
    # one, else by time.
    function ratio(i, r) {
      if (bps[i] != "" && bps[r] != "" && bps[r] > 0) return bps[i] / bps[r]
      if (ips[i] != "" && ips[r] != "" && ips[r] > 0) return ips[i] / ips[r]
      if (cpu[i] > 0) return cpu[r] / cpu[i]
      return 0
    }
    # A quoted field (a label such as "1,000 columns") may hold commas: they
    # are hidden from the split and given back by strip.
    {
      line = $0; hidden = ""; quoted = 0
      for (i = 1; i <= length(line); ++i) {
        c = substr(line, i, 1)
        if (c == "\"") quoted = !quoted
        else if (c == "," && quoted) c = "\034"
        hidden = hidden c
      }
      $0 = hidden
    }
    /^name,/ { started = 1; next }
    !started { next }
    {
      n = strip($1)
      if ($9 == "true") { printf "    %-50s error: %s\n", n, strip($10); next }
      # A benchmark run in repetitions stands for its median ("name_median");
      # its other aggregates are not figures to compare.
      if (n ~ /_(mean|stddev|cv)$/) next
      if (!(n in cpu)) order[++count] = n
      cpu[n] = $4; unit[n] = $5; bps[n] = $6; ips[n] = $7
      # A reference run with arguments or threads carries the same suffix
      # after its label as the figure it belongs to: "name [ref: what]/threads:4".
      split(n, parts, " \\[ref: ")
      if (parts[2] != "") {
        close_at = index(parts[2], "]")
        label[n] = substr(parts[2], 1, close_at - 1)
        ref_of[parts[1] substr(parts[2], close_at + 1)] = n
      }
    }
    END {
      for (k = 1; k <= count; ++k) {
        n = order[k]
        if (n in label) continue
        if (n in ref_of) {
          r = ref_of[n]
          printf "    %-50s %s   %s %s   x%.2f\n", n, figure(n), label[r] ":", figure(r), ratio(n, r)
        } else {
          printf "    %-50s %s   (no reference yet)\n", n, figure(n)
        }
      }
    }' "$csv"
  rm -f "$csv"
done
exit $status
