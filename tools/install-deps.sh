#!/bin/sh
# Installs the Debian packages a role of the project needs. Every role includes `play`.
#   play     build and run the game: compiler, CMake, SDL2, libpng, toml++   (make play)
#   test     the test suites, the benchmark and the validators of what is installed
#                                                                           (make test, asan, bench)
#   fuzz     clang and its sanitizer runtime                                (make fuzz)
#   web      the WebAssembly build                                          (make web)
#   package  the Debian package and the checks of what it installs         (make deb)
# Usage: tools/install-deps.sh [ROLE...]   (default: play)
# As root it runs apt-get for whatever is missing; otherwise it prints the command to run.
set -e

packages_of() {
  case "$1" in
    play) echo "g++ make cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev libtomlplusplus-dev" ;;
    # netpbm: kit_test checks the kit's pictures against ilbmtoppm, ppmtoilbm and pngtopnm;
    # desktop-file-utils, appstream, man-db: the install test validates what it installed.
    test) echo "googletest libgtest-dev libbenchmark-dev netpbm desktop-file-utils appstream man-db" ;;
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
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing >/dev/null || {
    apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing >/dev/null; }
else
  echo "tcgame needs these Debian packages. Install them as root (or with sudo):"
  echo "  apt-get install -y$missing"
  exit 1
fi
