#!/usr/bin/env bash
# Screenshots of the title-bar user strip for a person to look at: the sample host's titlebar play
# (one PNG per step) in light, dark, at scale 1.5 and in zh_CN, each also against a server that answers
# nothing, in a virtual X server (Xvfb; offscreen when there is none). Not part of the test run.
#   scripts/titlebar-screenshots.sh [OUT_DIR]   (default: build/screenshots/titlebar)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMBREL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots/titlebar}

if [ "${AMBREL_SCREENSHOTS_INNER:-}" != 1 ]; then
    if [ ! -x "$build/bin/ambrel-host" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build "$build" --parallel "${AMBREL_JOBS:-$(nproc)}" --target ambrel-host ambrel ambrel_respack solvix norvane-devserver
    fi
    mkdir -p "$out"
    export AMBREL_SCREENSHOTS_INNER=1
    if command -v xvfb-run >/dev/null 2>&1; then
        exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$out"
    fi
    echo "titlebar screenshots: no xvfb-run; drawing offscreen" >&2
    QT_QPA_PLATFORM=offscreen exec "$0" "$out"
fi

play() {
    local name=$1
    shift
    local home
    home=$(mktemp -d)
    "$build/bin/ambrel-host" --home "$home" titlebar --screenshots "$out/$name" "$@" >"$out/$name.jsonl"
    rm -rf "$home"
}
# Each look twice: against the bundled fixtures, and against a server that knows no code (every answer
# empty: the user panel's retry line).
empty=$(mktemp -d)
"$build/bin/norvane-devserver" --port 0 --fixtures "$empty" >"$empty/server.out" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$empty"' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$empty/server.out" && break
    sleep 0.1
done
empty_url=$(grep -o "http://[0-9.:]*" "$empty/server.out")
both() {
    local name=$1
    shift
    play "$name" "$@"
    play "$name-empty" --server "$empty_url" "$@"
}
AMBREL_LANGUAGE=en_US both light
AMBREL_LANGUAGE=en_US both dark --dark
AMBREL_LANGUAGE=en_US both scale-1.5 --scale 1.5
# Needs a CJK font installed (e.g. fonts-wqy-microhei or fonts-noto-cjk) for the texts to show.
AMBREL_LANGUAGE=zh_CN both zh_CN
echo "titlebar screenshots in $out"
