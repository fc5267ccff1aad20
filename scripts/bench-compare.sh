#!/usr/bin/env bash
# Compares the benchmarks of the current tree with those of another revision
# (normally the main a change started from), run side by side on this
# machine, and prints each figure's ratio, current over REV:
#
#   scripts/bench-compare.sh REV            every benchmark program
#   scripts/bench-compare.sh REV sqlizer    the programs whose name contains "sqlizer"
#   scripts/bench-compare.sh REV sqlizer 'Insert'   and of them the benchmarks matching a regex
#
# REV's sources are exported (git archive, no worktree) into a scratch
# directory beside build/normal and only the benchmark programs the filter
# names are built there, with the flags of build/normal; the current tree's
# are built in build/normal. The two builds' programs then run in turn, one
# after the other, FERROW_COMPARE_ROUNDS times (default 3), and each
# figure's median CPU time is compared: a time ratio above 1 is slower.
#
# Instructions: each benchmark alone under callgrind (or perf stat, where
# the machine counts instructions), once with one repetition and once with
# three, so that the two further repetitions give the instructions of an
# iteration without the program's start and its once-only set-up. A ratio
# of instructions holds where a time on a shared machine does not; give
# FERROW_COMPARE_INSTRUCTIONS=0 to skip them (they take a while).
#
# FERROW_JOBS caps the builds' parallelism; FERROW_COMPARE_DIR chooses the
# scratch directory (default build/compare-REV), which is kept for the next
# run and may be removed at any time.
set -euo pipefail

if [ $# -lt 1 ]; then
  sed -n '2,25p' "$0" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
rev=$1
program_filter=${2:-}
benchmark_filter=${3:-.}
rounds=${FERROW_COMPARE_ROUNDS:-3}
jobs=${FERROW_JOBS:-$(nproc)}
commit=$(git -C "$root" rev-parse --verify "$rev^{commit}")
scratch=${FERROW_COMPARE_DIR:-$root/build/compare-${commit:0:10}}
current_build=$root/build/normal

configure() {
  cmake -S "$1" -B "$2" -G Ninja -DFERROW_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
}

# The benchmark programs of a build whose name contains the filter.
programs_of() {
  ninja -C "$1" -t targets all | sed -n 's/^\(bench_[A-Za-z0-9_]*\): .*/\1/p' | sort -u |
    { grep -F -- "$program_filter" || true; }
}

if [ ! -f "$current_build/build.ninja" ]; then
  configure "$root" "$current_build"
fi
if [ ! -f "$scratch/source/CMakeLists.txt" ]; then
  mkdir -p "$scratch/source"
  git -C "$root" archive "$commit" | tar -x -C "$scratch/source"
fi
if [ ! -f "$scratch/build/build.ninja" ]; then
  configure "$scratch/source" "$scratch/build"
fi

mapfile -t programs < <(comm -12 <(programs_of "$current_build") <(programs_of "$scratch/build"))
if [ ${#programs[@]} -eq 0 ]; then
  echo "no benchmark program of both trees matches '$program_filter'" >&2
  exit 1
fi
cmake --build "$current_build" --parallel "$jobs" --target "${programs[@]}" >/dev/null
cmake --build "$scratch/build" --parallel "$jobs" --target "${programs[@]}" >/dev/null

if command -v perf >/dev/null && perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
  counter=perf
elif command -v valgrind >/dev/null; then
  counter=callgrind
else
  counter=none
fi
[ "${FERROW_COMPARE_INSTRUCTIONS:-1}" = 0 ] && counter=none

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of a whole run of one benchmark, its iterations summed over
# the repetitions after the first, as "instructions iterations".
count_run() {
  local program=$1 name=$2 repetitions=$3 out=$work/count.out csv=$work/count.csv
  local args=("--benchmark_filter=^$(printf '%s' "$name" | sed 's/[[\\.^$*+?(){}|]/\\&/g')\$"
              --benchmark_min_time=0.000001 "--benchmark_repetitions=$repetitions"
              --benchmark_report_aggregates_only=false --benchmark_format=csv)
  local instructions
  if [ "$counter" = perf ]; then
    perf stat -x, -e instructions:u -o "$out" "$program" "${args[@]}" >"$csv" 2>/dev/null
    instructions=$(awk -F, '/instructions/ { print $1 }' "$out")
  else
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "${args[@]}" >"$csv" 2>"$out"
    instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out")
  fi
  local iterations
  iterations=$(awk -F, 'NR > 1 && $1 !~ /_(mean|median|stddev|cv)"?$/ { if (++n > 1) sum += $2 } END { print sum + 0 }' \
    <(sed -n '/^name,/,$p' "$csv"))
  echo "$instructions $iterations"
}

instructions_per_iteration() {
  local one three
  one=$(count_run "$1" "$2" 1)
  three=$(count_run "$1" "$2" 3)
  awk -v a="$one" -v b="$three" 'BEGIN {
    split(a, x, " "); split(b, y, " ");
    if (y[2] > 0 && y[1] > x[1]) printf "%.0f", (y[1] - x[1]) / y[2]; else printf "-" }'
}

status=0
for program in "${programs[@]}"; do
  echo "=== $program (current / ${rev})"
  new=$current_build/bench/$program
  old=$scratch/build/bench/$program
  for round in $(seq "$rounds"); do
    for side in old new; do
      bin=$old
      [ "$side" = new ] && bin=$new
      if ! "$bin" --benchmark_format=csv "--benchmark_filter=$benchmark_filter" >"$work/$side.$round.csv" 2>/dev/null; then
        echo "    $side build failed in round $round" >&2
        status=1
      fi
    done
  done
  # The median CPU time of each benchmark in each build, and their ratio.
  python3 - "$work" "$rounds" >"$work/times.txt" <<'EOF'
import csv, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
times = {"old": {}, "new": {}}
order = []
for side in times:
    for round_ in range(1, rounds + 1):
        with open("%s/%s.%d.csv" % (work, side, round_)) as handle:
            lines = handle.read().splitlines()
        start = next((i for i, line in enumerate(lines) if line.startswith("name,")), None)
        if start is None:
            continue
        for row in csv.DictReader(lines[start:]):
            if row.get("error_occurred") == "true" or not row.get("cpu_time"):
                continue
            name = row["name"]
            if name not in order:
                order.append(name)
            times[side].setdefault(name, []).append(float(row["cpu_time"]))
for name in order:
    old, new = times["old"].get(name), times["new"].get(name)
    if old and new:
        print("%s\t%.4g\t%.4g\t%.3f" % (name, statistics.median(new), statistics.median(old),
                                        statistics.median(new) / statistics.median(old)))
    else:
        print("%s\t-\t-\t-" % name)
EOF
  printf '    %-64s %10s %10s %7s %12s %12s %7s\n' benchmark "cpu now" "cpu $rev" ratio "instr now" "instr $rev" ratio
  while IFS=$'\t' read -r name now then ratio; do
    inow=- ithen=- iratio=-
    if [ "$counter" != none ] && [ "$ratio" != - ]; then
      inow=$(instructions_per_iteration "$new" "$name")
      ithen=$(instructions_per_iteration "$old" "$name")
      iratio=$(awk -v a="$inow" -v b="$ithen" 'BEGIN { if (a != "-" && b != "-" && b > 0) printf "%.3f", a / b; else printf "-" }')
    fi
    printf '    %-64s %10s %10s %7s %12s %12s %7s\n' "$name" "$now" "$then" "$ratio" "$inow" "$ithen" "$iratio"
  done <"$work/times.txt"
done
exit $status
