#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages a role of the project needs. Every role includes `play`.
#   play     build and run the game: compiler, CMake, SDL2, libpng, toml++, pugixml (make play)
#   test     the test suites, the benchmark and the validators of what is installed
#                                                                           (make test, asan, bench)
#   fuzz     clang and its sanitizer runtime                                (make fuzz)
#   web      the WebAssembly build                                          (make web)
#   package  the Debian package and the checks of what it installs         (make deb)
# Usage: tools/install-deps.sh [ROLE...]   (default: play)
# As root it runs apt-get for whatever is missing, quietly (one line says what and how long);
# otherwise it prints the one command to run.
set -e

packages_of() {
  case "$1" in
    # pugixml: the data kit reads and writes Tiled maps with it; zlib packs the rewind history.
    play) echo "g++ make cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev libtomlplusplus-dev libpugixml-dev" ;;
    # netpbm: kit_test checks the kit's pictures against ilbmtoppm, ppmtoilbm and pngtopnm;
    # desktop-file-utils, appstream, man-db: the install test validates what it installed;
    # tiled: kit_test renders the exported mission maps with its tmxrasterizer;
    # xvfb, xdotool, imagemagick: the full-screen test on an X server without a window manager.
    test) echo "googletest libgtest-dev libbenchmark-dev netpbm desktop-file-utils appstream man-db tiled" \
               "xvfb xdotool imagemagick" ;;
    fuzz) echo "clang libclang-rt-dev" ;;
    # emcc's optimizer runs under node with Debian's acorn; the page test drives Chromium through
    # playwright-core from npm (a node that brings its own npm needs no Debian npm); python3
    # serves the page.
    web) echo "emscripten nodejs node-acorn chromium python3 $(command -v npm >/dev/null || echo npm)" ;;
    # dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; file: CPack finds the programs with it.
    package) echo "dpkg-dev file lintian" ;;
    *) echo "install-deps: unknown role '$1' (play, test, fuzz, web, package)" >&2; return 2 ;;
  esac
}

packages=$(packages_of play)
for role in "$@"; do
  packages="$packages $(packages_of "$role")"
done

missing=""
for p in $packages; do
  case " $missing " in *" $p "*) continue ;; esac  # named by two roles
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
count=$(echo $missing | wc -w)
# A fresh system may have no package lists yet (a minimal root, a container): apt-get cannot find
# the packages until they are fetched.
lists_ready=yes
apt-get -s install$missing >/dev/null 2>&1 || lists_ready=no
if [ "$(id -u)" != 0 ]; then
  install="apt-get install -y --no-install-recommends$missing"
  [ $lists_ready = yes ] || install="apt-get update && $install"
  if command -v sudo >/dev/null 2>&1; then
    echo "tcgame needs $count more Debian package(s). Install them with sudo, then run this again:"
    echo "  sudo sh -c '$install'"
  else  # a system without sudo: as root, through su
    echo "tcgame needs $count more Debian package(s). Install them as root, then run this again:"
    echo "  su -c '$install'"
  fi
  exit 1
fi

# As root: apt-get's own output goes to a log, shown only when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/tcgame-apt-XXXXXX")
trap 'rm -f "$log"' EXIT
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@" >>"$log" 2>&1; }
failed() {
  tail -n 20 "$log" >&2
  echo "install-deps: apt-get $1 failed (above: the end of its output)" >&2
  exit 1
}
if [ $lists_ready = no ]; then
  echo "Fetching the package lists (apt-get update)"
  apt_get update || failed update
fi
# How long, roughly: the download at 5 MB/s and a tenth of a second to unpack each package (on
# a minimal Debian 12, the play role's 204 packages, 150 MB, took under a minute).
total=$(apt-get -s install --no-install-recommends$missing 2>/dev/null | grep -c '^Inst ') || total=$count
megabytes=$(apt-get -qq --print-uris install --no-install-recommends$missing 2>/dev/null |
  awk "/^'/ { bytes += \$3 } END { printf \"%d\", bytes / 1000000 }")
minutes=$(( (megabytes / 5 + total / 10 + 59) / 60 ))
echo "Installing$missing: $total packages with what they need, $megabytes MB to download, about $minutes min"
# Lists that are there but old name files the mirror no longer has: fetch them and try once more.
apt_get install --no-install-recommends$missing ||
  { apt_get update && apt_get install --no-install-recommends$missing; } || failed install
