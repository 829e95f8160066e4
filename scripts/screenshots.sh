#!/usr/bin/env bash
# Screenshots of the operation dialogs for a person to look at: each window style and the reasons
# questionnaire, both reminders, the web dialog a reminder's button opens and the AI-usage notice, drawn by the sample host in a virtual X server (Xvfb; offscreen when there is none)
# against the local configuration server; then tips in their host window: the survey pop-up, the
# toast and its arrow pop-up with a picture and with a text, the text link in the light and the dark
# skin, the default panel, and the reasons questionnaire after its dialog was closed. Not part of
# the test run.
#   scripts/screenshots.sh [OUT_DIR]   (default: build/screenshots)
# Xvfb comes with `scripts/setup-deps.sh --screenshots`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMBREL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots}

if [ "${AMBREL_SCREENSHOTS_INNER:-}" != 1 ]; then
    if [ ! -x "$build/bin/ambrel-host" ] || [ ! -x "$build/bin/norvane-devserver" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build "$build" --parallel "${AMBREL_JOBS:-$(nproc)}" --target ambrel-host norvane-devserver ambrel ambrel_respack
    fi
    mkdir -p "$out"
    export AMBREL_SCREENSHOTS_INNER=1
    if command -v xvfb-run >/dev/null 2>&1; then
        exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$out"
    fi
    echo "screenshots: no xvfb-run (scripts/setup-deps.sh --screenshots); drawing offscreen" >&2
    QT_QPA_PLATFORM=offscreen exec "$0" "$out"
fi

# The bundled fonts have no CJK glyphs.
export AMBREL_LANGUAGE=${AMBREL_LANGUAGE:-en_US}
work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# One fixture per dialog, with the bundled picture beside them.
fixtures=$work/fixtures
mkdir -p "$fixtures/files"
cp "$root/tools/norvane-devserver/fixtures/files/backup-right.png" "$fixtures/files/"
python3 - "$root/scripts/screenshots/dialogs.json" "$fixtures" <<'PY'
import json, sys
dialogs = json.load(open(sys.argv[1]))
for code, dialog in dialogs.items():
    item = {"channel_code": code, "mk_key": "mk_" + code, "id": 1, "name": code, "system_id": "shots",
            "package_id": 1, "config": {"material": [{"id": 1, "element": {"type": "dialog", "dialog": dialog}}]}}
    json.dump(item, open("%s/%s.json" % (sys.argv[2], code), "w"), ensure_ascii=False, indent=1)
PY

"$build/bin/norvane-devserver" --port 0 --fixtures "$fixtures" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    grep -q "listening on" "$work/server.log" && break
    sleep 0.1
done
url=$(grep -o "http://127.0.0.1:[0-9]*" "$work/server.log" | head -1)
[ -n "$url" ] || { echo "screenshots: the local server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

status=0
# name, code, what the user does (the shot is taken at "shot", else right before the act that ends the dialog)
shots=(
    "native SHOTNAT01 close-host"
    "retain SHOTRET01 close-host"
    "retain-others SHOTRET01 Others,Rarely used,shot,close-host"
    "textpic-right SHOTRGT01 close-host"
    "textpic-center SHOTCTR01 close-host"
    "purepic SHOTPIC01 close-host"
)
for shot in "${shots[@]}"; do
    read -r name code acts <<<"$shot"
    file="$out/dialog-$name.png"
    rm -f "$file"
    args=()
    IFS=, read -r -a plays <<<"$acts"
    for play in "${plays[@]}"; do args+=(--act "$play"); done
    # The host window closes (close-host) once the shot is taken, and the dialog with it.
    "$build/bin/ambrel-host" --home "$work/home" promote "$code" --type 1 --server "$url" \
        --screenshot "$file" "${args[@]}" --timeout 8000 >/dev/null 2>"$work/$name.err" || true
    if [ -s "$file" ]; then
        echo "$file"
    else
        echo "screenshots: no picture of $name ($code)" >&2
        cat "$work/$name.err" >&2
        status=1
    fi
done
# Both reminders (the default one for an empty answer, a configured one) and the web dialog the
# configured one's button opens, played as a page.
"$build/bin/ambrel-host" --home "$work/home" js "$root/scripts/screenshots/reminders.json" --server "$url" \
    --screenshots "$work/js" >/dev/null 2>"$work/js.err" || true
for pair in "dialog-1 reminder-default" "dialog-2 reminder-configured" "webdialog-1 reminder-webdialog"; do
    read -r from to <<<"$pair"
    if [ -s "$work/js/$from.png" ]; then
        cp "$work/js/$from.png" "$out/$to.png"
        echo "$out/$to.png"
    else
        echo "screenshots: no picture of $to" >&2
        cat "$work/js.err" >&2
        status=1
    fi
done
# The bundled AI-usage notice with its three buttons.
rm -f "$out/notice-three-buttons.png"
"$build/bin/ambrel-host" --home "$work/home" ai-check --screenshot "$out/notice-three-buttons.png" \
    >/dev/null 2>"$work/notice.err" || true
if [ -s "$out/notice-three-buttons.png" ]; then
    echo "$out/notice-three-buttons.png"
else
    echo "screenshots: no picture of the notice" >&2
    cat "$work/notice.err" >&2
    status=1
fi
# The survey pop-up in the host window's bottom-right corner, right before its page closes it (the
# bundled fixture, on the host's own local server).
file="$out/survey-popup.png"
rm -f "$file"
"$build/bin/ambrel-host" --home "$work/home-survey" show AMBRPOP001 --type 3 --act close \
    --screenshot "$file" >/dev/null 2>"$work/survey.err" || true
if [ -s "$file" ]; then
    echo "$file"
else
    echo "screenshots: no picture of the survey pop-up" >&2
    cat "$work/survey.err" >&2
    status=1
fi
# Tips in the host window, each on a fresh home against the host's own local server (the bundled
# fixtures): the picture's name, what the host must have said about it, then the host's arguments;
# the shot is taken at the act "shot".
show_shot() {
    local name=$1 expect=$2
    shift 2
    local file="$out/$name.png"
    rm -f "$file"
    "$build/bin/ambrel-host" --home "$work/home-$name" show "$@" --screenshot "$file" \
        >/dev/null 2>"$work/$name.err" || true
    if [ -s "$file" ] && grep -qF "$expect" "$work/$name.err"; then
        echo "$file"
    else
        echo "screenshots: no picture of $name (expected \"$expect\")" >&2
        cat "$work/$name.err" >&2
        status=1
    fi
}
show_shot toast "tip on screen: toast" AMBRTST001 --type 0 --act shot --act close
show_shot toast-popup-picture "picture 240x150" AMBRTST001 --type 0 --act hover --act shot --act close
show_shot toast-popup-text "pop-up shown: KArrowOuterDlg" AMBRTST002 --type 0 --act hover --act shot --act close
show_shot textlink-light "tip on screen: text link" AMBRTXL001 --type 4 --act shot --act close
show_shot textlink-dark "tip on screen: text link" AMBRTXL001 --type 4 --dark --act shot --act close
# No such channel: the default panel stands in with the request's texts.
show_shot default-panel "tip on screen: dialog" AMBRNONE01 --type 1 --default-title "Stay in touch" \
    --default-explain "Sign in to keep your settings and recent files on every device." \
    --default-button "Sign in:2" --default-button "Later:1" --act shot --act button:1
# The dialog closed: the reasons questionnaire its channel names comes up.
show_shot questionnaire-after-close "tip on screen: questionnaire" AMBRDLG002 --type 1 --act close --act wait \
    --act label:1 --act shot --act button
exit $status
