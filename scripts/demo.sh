#!/usr/bin/env bash
# Sets up, builds and runs the sample host: it loads the module and drives it
# against the bundled local configuration server. Arguments, when given, are
# passed to the host instead (./scripts/demo.sh --help lists its commands).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMBREL_BUILD_DIR:-$root/build}

"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target ambrel-host ambrel solvix vmolog ambrel_respack ambrel-launcher
home=${AMBREL_DEMO_HOME:-$build/demo-home}
mkdir -p "$home"
host=("$build/bin/ambrel-host" --home "$home")

if [ $# -gt 0 ]; then
  exec "${host[@]}" "$@"
fi

step() { printf '\n$ ambrel-host %s\n' "$*"; "${host[@]}" "$@"; }
step init
step get AMBRDLG001
step get AMBRPNL001,AMBRPNL002
step get AMBRDLG001 --repeat 3
step service-get AMBRDLG001,AMBRTST001
step service-get AMBRDLG001,AMBRTST001
step prerequest
step service-get AMBRCDN001
step text privilege_vip_name privilege_cloud_space
step pixmap vip_card_bg --out "$home/vip_card_bg.png"
step js "$root/tools/ambrel-host/pages/norvane-page.json"
printf '\nlog: %s/log/ambrel.log\nevents: %s/log/events.jsonl\n' "$home" "$home"
