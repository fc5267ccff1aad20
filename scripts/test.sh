#!/usr/bin/env bash
# The one command that installs the dependencies, builds the driver and runs
# every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   scripts/test.sh            both builds
#   scripts/test.sh normal     only the normal build
#   scripts/test.sh asan       only the sanitizer build
#
# Extra arguments after the build name go to ctest (for example -R Trace).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh"

jobs=$(nproc)
which=${1:-all}
[ $# -gt 0 ] && shift

build_and_test() {
  local name=$1; shift
  local dir="$root/build/$name"
  echo "=== $name build ==="
  cmake -S "$root" -B "$dir" -G Ninja -DFERROW_WERROR=ON "$@"
  cmake --build "$dir" --parallel "$jobs"
  echo "=== $name tests ==="
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600 "${ctest_args[@]}"
}

ctest_args=("$@")
case "$which" in
  normal) build_and_test normal -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  asan)   build_and_test asan -DCMAKE_BUILD_TYPE=Debug -DFERROW_SANITIZE=ON ;;
  all)
    build_and_test normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
    build_and_test asan -DCMAKE_BUILD_TYPE=Debug -DFERROW_SANITIZE=ON
    ;;
  *) echo "usage: $0 [normal|asan|all] [ctest arguments...]" >&2; exit 2 ;;
esac
echo "=== all tests passed ==="
