#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# AMBREL_SANITIZE=address,undefined builds with sanitizers, in a build folder of its own, and
# runs the whole suite there (.ci/run does, after the normal run); any report fails its test.
# Arguments go to ctest, e.g. AMBREL_SANITIZE=address,undefined scripts/test.sh -L test_platform
sanitize=${AMBREL_SANITIZE:-}
# Benchmarks built with sanitizers would time the sanitizers: that build leaves them out.
bench=ON
if [ -n "$sanitize" ]; then
    build=${AMBREL_BUILD_DIR:-$root/build-sanitize}
    bench=OFF
else
    build=${AMBREL_BUILD_DIR:-$root/build}
fi
jobs=${AMBREL_JOBS:-$(nproc)}

"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DAMBREL_SANITIZE=$sanitize" \
    "-DAMBREL_BUILD_BENCH=$bench"
cmake --build "$build" --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
if [ -n "$sanitize" ]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 180 "$@"
