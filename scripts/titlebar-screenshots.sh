#!/usr/bin/env bash
# Screenshots of the title-bar user strip for a person to look at: the sample host's titlebar play
# (one PNG per step) in light, dark, at scale 1.5 and in zh_CN, in a virtual X server (Xvfb;
# offscreen when there is none). Not part of the test run.
#   scripts/titlebar-screenshots.sh [OUT_DIR]   (default: build/screenshots/titlebar)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMBREL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots/titlebar}

if [ "${AMBREL_SCREENSHOTS_INNER:-}" != 1 ]; then
    if [ ! -x "$build/bin/ambrel-host" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build "$build" --parallel "${AMBREL_JOBS:-$(nproc)}" --target ambrel-host ambrel ambrel_respack solvix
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
AMBREL_LANGUAGE=en_US play light
AMBREL_LANGUAGE=en_US play dark --dark
AMBREL_LANGUAGE=en_US play scale-1.5 --scale 1.5
# Needs a CJK font installed (e.g. fonts-noto-cjk) for the texts to show.
AMBREL_LANGUAGE=zh_CN play zh_CN
echo "titlebar screenshots in $out"
