#!/usr/bin/env bash
# Sets up, builds and runs the sample host against the bundled resource pack.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMBREL_BUILD_DIR:-$root/build}

"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
home=${AMBREL_DEMO_HOME:-$build/demo-home}
mkdir -p "$home"
exec "$build/bin/ambrel-host" --home "$home" "${@:-init}"
