#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build, the program and the tests need,
# then the two font families from the npm registry into BUILD_DIR/fonts (optional: the build works
# without them), and with --tests the Node tools of the export round trip into BUILD_DIR/node-tools:
# setup.sh [--tests] [BUILD_DIR], by default build/ in the source folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tests=0
if [ "${1:-}" = --tests ]; then tests=1; shift; fi
build=${1:-"$here/build"}

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-declarative-dev-tools qml-qt6
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qt-labs-qmlmodels qml6-module-qt-labs-settings qml6-module-qtcore qml6-module-qttest
  libqt6svg6 libcurl4-openssl-dev libxxhash-dev
  # Native file dialogs: GTK's on GNOME-like desktops, the desktop portal's where one runs.
  qt6-gtk-platformtheme qt6-xdgdesktopportal-platformtheme
  libgtest-dev libgmock-dev googletest libbenchmark-dev libssl-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils libgl1-mesa-dri
  python3 curl jq
  # The body editor read through the desktop's accessibility bus, as a screen reader does.
  at-spi2-core dbus-daemon python3-dbus
)
# npm comes with the machine's Node.js; Debian's own npm only where there is none.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$build"

# Fonts: static files only (the variable fonts render every weight alike on this Qt).
fonts="$build/fonts"
if [ ! -f "$fonts/.done" ]; then
  echo "setup: fetching the fonts from the npm registry into $fonts"
  mkdir -p "$fonts"
  tmp=$(mktemp -d)
  if (cd "$tmp" && npm install --silent --no-audit --no-fund --no-save \
        @expo-google-fonts/red-hat-display @fontsource/red-hat-mono >/dev/null 2>&1); then
    find "$tmp/node_modules/@expo-google-fonts/red-hat-display" -name 'RedHatDisplay_*.ttf' \
      ! -name '*Italic*' -exec cp {} "$fonts/" \; || true
    find "$tmp/node_modules/@fontsource/red-hat-mono/files" -name 'red-hat-mono-latin-[0-9]*-normal.woff2' \
      -exec cp {} "$fonts/" \; || true
    touch "$fonts/.done"
  else
    echo "setup: fonts could not be fetched; the build goes on without them" >&2
  fi
  rm -rf "$tmp"
fi

# Every package and the fonts are there: scripts/run.sh leaves this script out until it changes.
# Fonts that could not be fetched are tried again on the next run.
if [ -f "$fonts/.done" ]; then
  sha256sum <"$0" >"$build/.setup-done"
else
  rm -f "$build/.setup-done"
fi

# newman and postman-collection, with which a test checks that exported collections load and run
# in Postman's own tools: for the tests only, and only with Node.js (the test skips without it).
tools="$build/node-tools"
if [ "$tests" -eq 1 ] && command -v node >/dev/null 2>&1 && [ ! -f "$tools/.done" ]; then
  echo "setup: fetching newman and postman-collection from the npm registry into $tools"
  mkdir -p "$tools"
  if (cd "$tools" && npm install --silent --no-audit --no-fund --no-save newman@6.2.2 postman-collection@5.3.1 >/dev/null 2>&1); then
    touch "$tools/.done"
  else
    echo "setup: newman could not be fetched; the round-trip test of exported collections will fail" >&2
  fi
fi
