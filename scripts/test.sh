#!/usr/bin/env bash
# The one command that installs the dependencies, builds the driver and runs
# every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the test programs that start threads (CTest
# label "threads") once more under ThreadSanitizer.
#
#   scripts/test.sh            all three builds
#   scripts/test.sh normal     only the normal build
#   scripts/test.sh asan       only the address and undefined-behaviour build
#   scripts/test.sh tsan       only the ThreadSanitizer build of the thread tests
#
# Extra arguments after the build name go to ctest (for example -R Trace).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh"

# FERROW_JOBS caps the parallelism where several builds share one machine.
jobs=${FERROW_JOBS:-$(nproc)}
which=${1:-all}
[ $# -gt 0 ] && shift

# Line tables are all that sanitizer reports and debuggers' stack traces need;
# full debug information triples the size of every build directory.
debug_flags=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
             "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
             "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

build_and_test() {
  local name=$1; shift
  local dir="$root/build/$name"
  echo "=== $name build ==="
  cmake -S "$root" -B "$dir" -G Ninja -DFERROW_WERROR=ON "${debug_flags[@]}" "$@"
  cmake --build "$dir" --parallel "$jobs"
  echo "=== $name tests ==="
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600 "${ctest_args[@]}"
}

# ThreadSanitizer: only the programs marked THREADS are built and run, which
# keeps the run short. Death tests are left out: they end a child on purpose,
# which ThreadSanitizer reports as a fault of its own.
tsan_build_and_test() {
  local dir="$root/build/tsan"
  echo "=== tsan build ==="
  cmake -S "$root" -B "$dir" -G Ninja -DFERROW_WERROR=ON "${debug_flags[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DFERROW_TSAN=ON -DFERROW_BUILD_BENCHMARKS=OFF
  cmake --build "$dir" --parallel "$jobs" --target ferrow_thread_tests
  echo "=== tsan tests ==="
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1 suppressions=$root/tests/tsan.supp ${TSAN_OPTIONS:-}" \
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600 \
          -L threads -E '[Dd]eath' "${ctest_args[@]}"
}

# The benchmarks keep compiling in the normal build; nothing runs them under
# the sanitizers, and they would add a fifth to that build's size.
asan_flags=(-DCMAKE_BUILD_TYPE=Debug -DFERROW_SANITIZE=ON -DFERROW_BUILD_BENCHMARKS=OFF)

ctest_args=("$@")
case "$which" in
  normal) build_and_test normal -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  asan)   build_and_test asan "${asan_flags[@]}" ;;
  tsan)   tsan_build_and_test ;;
  all)
    build_and_test normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
    build_and_test asan "${asan_flags[@]}"
    tsan_build_and_test
    ;;
  *) echo "usage: $0 [normal|asan|tsan|all] [ctest arguments...]" >&2; exit 2 ;;
esac
echo "=== all tests passed ==="
