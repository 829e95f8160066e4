#!/usr/bin/env bash
# Fuzzes the bridge's JSON value and variant conversion with libFuzzer for a
# bounded time: scripts/fuzz-bridge.sh [SECONDS] (60 by default). Builds the
# target with clang, address and undefined sanitizers into build-fuzz
# (AMBREL_FUZZ_BUILD_DIR), runs it on a copy of tests/fuzz/corpus and prints
# libFuzzer's figures. Exits 1 on a crash, a sanitizer report or a broken round
# trip (the input is kept in build-fuzz/fuzz-artifacts/). Not part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${AMBREL_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${AMBREL_JOBS:-$(nproc)}
cxx=${AMBREL_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}
cc=${AMBREL_FUZZ_CC:-$(command -v clang-14 || command -v clang || true)}
if [ -z "$cxx" ] || [ -z "$cc" ]; then
    echo "fuzz-bridge: no clang found (apt-get install clang-14 libclang-rt-14-dev)" >&2
    exit 2
fi

"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_COMPILER=$cc" "-DCMAKE_CXX_COMPILER=$cxx" -DAMBREL_SANITIZE=address,undefined \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DAMBREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target fuzz_bridge
target=$build/bin/fuzz_bridge
if [ ! -x "$target" ]; then
    echo "fuzz-bridge: $cxx has no libFuzzer (apt-get install libclang-rt-14-dev)" >&2
    exit 2
fi

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/fuzz/corpus/* "$corpus/"
mkdir -p "$build/fuzz-artifacts"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/" "$corpus"
echo "fuzz-bridge: $(ls "$corpus" | wc -l) inputs in the corpus after $seconds s"
