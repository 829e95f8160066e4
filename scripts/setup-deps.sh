#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
# Idempotent and non-interactive; works as root or through sudo. On a machine
# without the Debian package tools it checks that the same things are present.
#   --screenshots  also the virtual X server that the screenshot scripts draw in, and a font
#                  with Chinese characters for their zh_CN shots (optional: nothing the build
#                  or the tests need)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5svg5-dev libqt5opengl5-dev
  libsqlite3-dev libjsoncpp-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
)
for argument in "$@"; do
  case "$argument" in
    --screenshots) packages+=(xvfb xauth fonts-wqy-microhei) ;;
    *) echo "setup-deps: unknown option $argument" >&2; exit 2 ;;
  esac
done

qt_tool() {
  local bins
  bins=$(pkg-config --variable=host_bins Qt5Core 2>/dev/null) || return 1
  [ -n "$bins" ] && [ -x "$bins/$1" ]
}

cmake_package() {
  local dir
  for dir in /usr/lib/*/cmake /usr/lib/cmake /usr/local/lib/cmake /usr/share/cmake; do
    [ -d "$dir/$1" ] && return 0
  done
  return 1
}

# Whether what a package brings is there, without asking a package database.
present() {
  case "$1" in
    cmake) command -v cmake ;;
    ninja-build) command -v ninja ;;
    g++) command -v g++ ;;
    pkg-config) command -v pkg-config ;;
    qtbase5-dev) pkg-config --exists Qt5Core Qt5Gui Qt5Widgets Qt5Network ;;
    qtbase5-dev-tools) qt_tool moc && qt_tool rcc ;;
    qttools5-dev) cmake_package Qt5LinguistTools ;;
    qttools5-dev-tools) qt_tool lrelease ;;
    libqt5svg5-dev) pkg-config --exists Qt5Svg ;;
    libqt5opengl5-dev) pkg-config --exists Qt5OpenGL ;;
    libsqlite3-dev) pkg-config --exists sqlite3 ;;
    libjsoncpp-dev) pkg-config --exists jsoncpp ;;
    libssl-dev) pkg-config --exists libcrypto ;;
    libgtest-dev) pkg-config --exists gtest ;;
    libgmock-dev) pkg-config --exists gmock ;;
    libbenchmark-dev) pkg-config --exists benchmark ;;
    fonts-dejavu-core) ls /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ;;
    xvfb) command -v Xvfb ;;
    xauth) command -v xauth ;;
    fonts-wqy-microhei) ls /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ;;
    *) return 1 ;;
  esac
}

installed() {
  if command -v dpkg-query >/dev/null 2>&1; then
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
  else
    present "$1" >/dev/null 2>&1
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! installed "$p"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup-deps: missing ${missing[*]}; no apt-get to install them, install them by hand" >&2
  exit 1
fi

echo "setup-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run() { "$@"; }
elif command -v sudo >/dev/null 2>&1; then
  run() { sudo "$@"; }
else
  echo "setup-deps: missing packages and neither root nor sudo: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
run env DEBIAN_FRONTEND=noninteractive apt-get update -q
run env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
