#!/usr/bin/env bash
# Runs the set-up script with a PATH that has every command of this machine but
# the Debian package tools. Usage: setupdeps_test.sh <setup-deps.sh> <case>
set -uo pipefail
script=$1
case_name=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# The first folder's tool of a name wins, as on PATH. One ln for all of them:
# a process per tool takes half a minute on a loaded machine.
declare -A seen=()
tools=()
for dir in /usr/local/bin /usr/bin /bin; do
  [ -d "$dir" ] || continue
  for tool in "$dir"/*; do
    name=${tool##*/}
    case "$name" in
      dpkg | dpkg-query | apt | apt-get | apt-cache) continue ;;
    esac
    [ -n "${seen[$name]:-}" ] && continue
    seen[$name]=1
    tools+=("$tool")
  done
done
ln -s -t "$work/bin" -- "${tools[@]}" || fail "cannot link the tools"

case "$case_name" in
  AllPresentWithoutAptSucceeds)
    PATH="$work/bin" bash "$script" >"$work/out" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "exit $status: $(cat "$work/out")"
    ;;
  MissingWithoutAptNamesThem)
    # pkg-config finds no library: the library packages count as missing.
    mkdir "$work/pc"
    PATH="$work/bin" PKG_CONFIG_LIBDIR="$work/pc" PKG_CONFIG_PATH="" bash "$script" >"$work/out" 2>&1
    status=$?
    [ "$status" -eq 1 ] || fail "exit $status, want 1: $(cat "$work/out")"
    grep -q "libsqlite3-dev" "$work/out" || fail "missing package not named: $(cat "$work/out")"
    grep -q "no apt-get" "$work/out" || fail "no reason given: $(cat "$work/out")"
    if grep -q "^setup-deps: missing.*\bcmake\b" "$work/out"; then fail "present tool named as missing"; fi
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok $case_name"
