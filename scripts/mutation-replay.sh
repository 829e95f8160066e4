#!/usr/bin/env bash
# Replays mutated files of a home against the sample host for a bounded time and reports
# crashes, hangs and bad data served. Not part of the test run or of CI's verdict.
#
#   scripts/mutation-replay.sh [--seconds N] [--jobs N] [--seed N] [--build DIR] [--keep DIR]
#
# Two kinds of case, taken in turn until the time is up:
#   database  the newer service's norvane/norvane.db of a home that answered `service-get`
#             once, mutated; then `service-get` offline, online, offline again
#   settings  the older client's settings/plugins.ini of a home that answered `get` once,
#             mutated; then `get` offline, online, offline again
# Each host run must end (within --run-timeout seconds) without a signal or a sanitizer report,
# and every answer with status 0 must carry each code's configuration as the local server gives
# it; an empty or missing configuration is bad data. A configuration that differs but is itself
# a sound, non-empty object can only come from bytes of the stored record changed in place; it is
# counted apart ("changed records served as stored"), as nothing in the file says it was changed. The cases that crashed, hung or served bad data
# are kept in --keep (default: a folder under /tmp) with their inputs and the host's output, and
# so are the homes that were not answered from their cache offline after the online run.
# With --build build-sanitize (AMBREL_SANITIZE=address,undefined scripts/test.sh builds it) the
# host runs under the sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=300
jobs=4
seed=$RANDOM
build=$root/build
keep=
run_timeout=30
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --run-timeout) run_timeout=$2; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "mutation-replay: unknown option $1" >&2; exit 2 ;;
  esac
done
for tool in ambrel-host norvane-devserver; do
  if [ ! -x "$build/bin/$tool" ]; then
    echo "mutation-replay: $build/bin/$tool is missing; build first (scripts/test.sh)" >&2
    exit 2
  fi
done
command -v python3 > /dev/null || { echo "mutation-replay: needs python3" >&2; exit 2; }
[ -n "$keep" ] || keep=$(mktemp -d /tmp/mutation-replay.XXXXXX)
mkdir -p "$keep"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

exec python3 - "$build" "$root/tools/norvane-devserver/fixtures" "$seconds" "$jobs" "$seed" "$keep" \
  "$run_timeout" <<'PY'
import concurrent.futures as futures
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

build, fixtures, seconds, jobs, seed, keep, run_timeout = sys.argv[1:8]
seconds, jobs, seed, run_timeout = int(seconds), int(jobs), int(seed), int(run_timeout)
host = os.path.join(build, "bin", "ambrel-host")
devserver = os.path.join(build, "bin", "norvane-devserver")
service_codes = ["AMBRDLG001", "AMBRTST001", "AMBRTXL001"]
settings_code = "AMBRDLG001"
sanitizer_report = re.compile(rb"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server():
    server = subprocess.Popen([devserver, "--port", "0", "--fixtures", fixtures], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    for line in server.stdout:
        found = re.search(r"listening on (http://\S+)", line)
        if found:
            threading.Thread(target=server.stdout.read, daemon=True).start()
            return server, found.group(1)
    raise SystemExit("mutation-replay: the local server did not start")


def run_host(home, args):
    """One host run: (outcome, answers, output); outcome is ok, crash or hang."""
    try:
        done = subprocess.run([host, *args, "--home", home], capture_output=True, timeout=run_timeout)
    except subprocess.TimeoutExpired as expired:
        return "hang", [], (expired.stdout or b"") + (expired.stderr or b"")
    output = done.stdout + b"\n--- stderr\n" + done.stderr
    if done.returncode < 0 or done.returncode not in (0, 1) or sanitizer_report.search(done.stderr):
        return "crash", [], output
    answers = []
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        line = line.strip()
        if line.startswith("{"):
            try:
                answers.append(json.loads(line))
            except ValueError:
                return "crash", [], output + b"\n(unreadable answer line)"
    return "ok", answers, output


def service_items(answer):
    return answer.get("items", {})


def settings_items(answer):
    return {o.get("channel_code", "?"): o for o in answer.get("objects", []) if isinstance(o, dict)}


class Kind:
    def __init__(self, name, file, args, items, codes):
        self.name, self.file, self.args, self.items, self.codes = name, file, args, items, codes
        self.expected = None
        self.template = None


def judge(kind, answers, online):
    """Per answer: 'good', 'changed' (a sound object other than the server's), 'bad' or 'miss'."""
    verdicts = []
    for answer in answers:
        if answer.get("status") != 0:
            verdicts.append("bad" if online else "miss")
            continue
        items = kind.items(answer)
        for code in kind.codes:
            item = items.get(code)
            if item is None:
                # Stored channels are compared without case and answered as stored: a changed
                # letter of a stored code still answers it.
                item = next((value for key, value in items.items() if key.lower() == code.lower()), None)
                if isinstance(item, dict) and item:
                    verdicts.append("changed")
                    continue
            if item == kind.expected[code]:
                verdicts.append("good")
            elif isinstance(item, dict) and item:
                verdicts.append("changed")
            else:
                verdicts.append("bad")
    if not answers:
        verdicts.append("bad" if online else "miss")
    return verdicts


def mutate_database(data, rng):
    data = bytearray(data)
    page = 4096 if len(data) >= 4096 else max(1, len(data))
    pages = max(1, len(data) // page)
    how = rng.choice(["flip", "flip-header", "page-garbage", "page-zero", "truncate", "extend", "swap-pages",
                      "flip-text"])
    if how == "flip":
        for _ in range(rng.randint(1, 16)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    elif how == "flip-header":
        for _ in range(rng.randint(1, 4)):
            data[rng.randrange(min(100, len(data)))] ^= 1 << rng.randrange(8)
    elif how in ("page-garbage", "page-zero"):
        start = rng.randrange(pages) * page
        fill = bytes(rng.randrange(256) for _ in range(page)) if how == "page-garbage" else bytes(page)
        data[start:start + page] = fill
    elif how == "truncate":
        del data[rng.randrange(len(data)):]
    elif how == "extend":
        data += bytes(rng.randrange(256) for _ in range(rng.randint(1, 2 * page)))
    elif how == "swap-pages" and pages > 1:
        a, b = rng.sample(range(pages), 2)
        pa, pb = data[a * page:(a + 1) * page], data[b * page:(b + 1) * page]
        data[a * page:(a + 1) * page], data[b * page:(b + 1) * page] = pb, pa
    else:
        # A byte of a stored text: JSON punctuation or a letter.
        texts = [m.start() for m in re.finditer(rb'[{}\[\]":,a-z]', bytes(data))]
        for _ in range(rng.randint(1, 3)):
            if texts:
                data[rng.choice(texts)] = rng.choice(b'{}[]":,x ')
    return how, bytes(data)


def mutate_settings(data, rng):
    lines = data.split(b"\n")
    how = rng.choice(["flip", "drop-line", "copy-line", "truncate", "garbage-line", "value", "empty", "binary"])
    if how == "flip" and data:
        buffer = bytearray(data)
        for _ in range(rng.randint(1, 16)):
            buffer[rng.randrange(len(buffer))] ^= 1 << rng.randrange(8)
        return how, bytes(buffer)
    if how == "drop-line" and len(lines) > 1:
        del lines[rng.randrange(len(lines))]
    elif how == "copy-line" and lines:
        lines.insert(rng.randrange(len(lines)), rng.choice(lines))
    elif how == "truncate":
        return how, data[:rng.randrange(max(1, len(data)))]
    elif how == "garbage-line":
        lines.insert(rng.randrange(len(lines) + 1), bytes(rng.randrange(32, 127) for _ in range(rng.randint(1, 80))))
    elif how == "value":
        keyed = [i for i, line in enumerate(lines) if b"=" in line]
        if keyed:
            i = rng.choice(keyed)
            key = lines[i].split(b"=", 1)[0]
            value = rng.choice([b"", b"@ByteArray()", b"true", b"-1", b"99999999999999999999", b"@Invalid()",
                                b"@ByteArray(2099-01-01 00:00:00)", b"\"unterminated", b"0\\tok2099-01-01 00:00:00"])
            lines[i] = key + b"=" + value
    elif how == "empty":
        return how, b""
    elif how == "binary":
        return how, bytes(rng.randrange(256) for _ in range(rng.randint(1, 4096)))
    return how, b"\n".join(lines)


def prepare(kind, server):
    """A home that answered once online: its file is the template, its answer the expectation."""
    home = tempfile.mkdtemp(prefix="mutation-template-")
    outcome, answers, output = run_host(home, kind.args + ["--server", server])
    if outcome != "ok" or len(answers) != 1 or answers[0].get("status") != 0:
        raise SystemExit("mutation-replay: the %s template run failed:\n%s" % (kind.name, output.decode()))
    kind.expected = {code: kind.items(answers[0]).get(code) for code in kind.codes}
    if any(value is None for value in kind.expected.values()):
        raise SystemExit("mutation-replay: the local server did not answer every code")
    with open(os.path.join(home, kind.file), "rb") as file:
        kind.template = file.read()
    shutil.rmtree(home)


def play(kind, index, rng_seed, server, offline):
    rng = random.Random(rng_seed)
    mutate = mutate_database if kind.name == "database" else mutate_settings
    how, data = mutate(kind.template, rng)
    home = tempfile.mkdtemp(prefix="mutation-%s-" % kind.name)
    path = os.path.join(home, kind.file)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)
    result = {"kind": kind.name, "how": how, "runs": 0, "crash": 0, "hang": 0, "bad": 0, "changed": 0,
              "cached_after_online": None}
    transcript = []
    for step, url in (("offline", offline), ("online", server), ("offline again", offline)):
        outcome, answers, output = run_host(home, kind.args + ["--server", url])
        result["runs"] += 1
        transcript.append(b"=== %s %s\n" % (step.encode(), outcome.encode()) + output)
        if outcome != "ok":
            result[outcome] += 1
            continue
        verdicts = judge(kind, answers, step == "online")
        result["bad"] += verdicts.count("bad")
        result["changed"] += verdicts.count("changed")
        if step == "offline again":
            result["cached_after_online"] = "miss" not in verdicts and "bad" not in verdicts
    if result["crash"] or result["hang"] or result["bad"] or result["cached_after_online"] is False:
        folder = os.path.join(keep, "%s-%05d-%s" % (kind.name, index, how))
        shutil.copytree(home, os.path.join(folder, "home"))
        with open(os.path.join(folder, "mutated-" + os.path.basename(kind.file)), "wb") as file:
            file.write(data)
        with open(os.path.join(folder, "transcript.txt"), "wb") as file:
            file.write(b"\n".join(transcript))
    shutil.rmtree(home, ignore_errors=True)
    return result


def main():
    server_process, server = start_server()
    offline = "http://127.0.0.1:%d" % free_port()
    kinds = [Kind("database", "norvane/norvane.db", ["service-get", ",".join(service_codes)], service_items,
                  service_codes),
             Kind("settings", "settings/plugins.ini", ["get", settings_code, "--retry-delay", "100"], settings_items, [settings_code])]
    started = time.monotonic()
    totals = {}
    try:
        for kind in kinds:
            prepare(kind, server)
        rng = random.Random(seed)
        deadline = started + seconds
        index = 0
        with futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            running = set()
            while time.monotonic() < deadline or running:
                while time.monotonic() < deadline and len(running) < jobs:
                    kind = kinds[index % len(kinds)]
                    running.add(pool.submit(play, kind, index, rng.getrandbits(64), server, offline))
                    index += 1
                done, running = futures.wait(running, timeout=1, return_when=futures.FIRST_COMPLETED)
                for finished in done:
                    result = finished.result()
                    total = totals.setdefault(result["kind"], {"cases": 0, "runs": 0, "crash": 0, "hang": 0,
                                                               "bad": 0, "changed": 0, "cached": 0, "hows": {}})
                    total["cases"] += 1
                    for key in ("runs", "crash", "hang", "bad", "changed"):
                        total[key] += result[key]
                    total["cached"] += 1 if result["cached_after_online"] else 0
                    total["hows"][result["how"]] = total["hows"].get(result["how"], 0) + 1
    finally:
        server_process.terminate()
        server_process.wait()

    print("mutation replay: %d s, seed %d, %d jobs, host %s" % (time.monotonic() - started, seed, jobs, host))
    faults = 0
    for name in ("database", "settings"):
        total = totals.get(name)
        if not total:
            continue
        faults += total["crash"] + total["hang"] + total["bad"]
        print("%s: %d mutated files (%s), %d host runs: crashes %d, hangs %d, bad answers %d; "
              "changed records served as stored %d; answered from the home's cache offline after an online "
              "run: %d/%d" % (name, total["cases"], ", ".join("%s %d" % item for item in sorted(total["hows"].items())),
                              total["runs"], total["crash"], total["hang"], total["bad"], total["changed"],
                              total["cached"], total["cases"]))
    print("kept: %s" % (keep if os.listdir(keep) else "nothing"))
    return 1 if faults else 0


sys.exit(main())
PY
