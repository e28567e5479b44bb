#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs a build into a temporary DESTDIR and checks what a user gets: the programs run from
# there (the game plays its built-in data set headless), the desktop entry, the icons at every
# size, the AppStream metadata and the manual pages are in place and pass their validators (each
# validator only where it is installed), and the manual pages name every host setting and every
# tcdata command.   Usage: dist/install_test.sh BUILD_DIR SOURCE_DIR APP_ID
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) app_id=$3
stage=$(mktemp -d "${TMPDIR:-/tmp}/tcgame-install-XXXXXX")
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
has() { command -v "$1" >/dev/null 2>&1 || { echo "skipped: $1 is not installed"; return 1; }; }

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage/install.log" 2>&1 || {
  cat "$stage/install.log"; echo "FAIL: cmake --install"; exit 1; }
usr=$stage/usr share=$stage/usr/share

# ---- the layout
for f in bin/tcgame bin/tcgame-endless bin/tcdata; do [ -x "$usr/$f" ] || fail "no program $f"; done
for f in applications/tcgame.desktop metainfo/$app_id.metainfo.xml man/man6/tcgame.6.gz \
         man/man6/tcgame-endless.6.gz man/man1/tcdata.1.gz doc/tcgame/README.md doc/tcgame/copyright \
         doc/tcgame/changelog.gz doc/tcgame/data/README.md doc/tcgame/docs/screenshots/title.png; do
  [ -f "$share/$f" ] || fail "no $f in share/"
done
# Each icon is a PNG of its directory's size (width and height from the IHDR chunk).
for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x$size/apps/tcgame.png
  if [ ! -f "$icon" ]; then fail "no ${size}px icon"; continue; fi
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
  [ "$dims" = "${size}x$size" ] || fail "the ${size}px icon is $dims"
done

# ---- the programs, run from the installed tree
run=$stage/run
mkdir -p "$run"
cd "$run" || exit 1
export PATH="$usr/bin:$PATH" HOME="$run" XDG_DATA_HOME="$run/data" TCGAME_VIDEO=none TCGAME_AUDIO=none
tcdata --help >help.txt 2>&1 || fail "tcdata --help"
grep -q "tcdata icon" help.txt || fail "tcdata --help does not list its commands"
tcdata frob >/dev/null 2>&1; [ $? -eq 2 ] || fail "tcdata frob is not refused with exit code 2"
for game in tcgame tcgame-endless; do
  $game x >refused.txt 2>&1; [ $? -eq 2 ] || fail "$game x is not refused with exit code 2"
  grep -q "Invalid parameter" refused.txt || fail "$game x does not refuse its argument"
  $game --help >help-game.txt 2>&1 || fail "$game --help"
  grep -q "man tcgame" help-game.txt || fail "$game --help does not point to its manual page"
  $game --version | grep -q "^$game [0-9]" || fail "$game --version"
done
TCGAME_STOP_AT=1500 TCGAME_TRACE=trace.txt tcgame >play.txt 2>&1 || { cat play.txt; fail "tcgame headless run"; }
grep -q "free data set built into the program" play.txt || fail "tcgame does not play its built-in data set"
grep -q "screen=intro mission=1" trace.txt || fail "the headless run shows no page of mission 1"

# ---- the validators, where they are installed
if has desktop-file-validate; then
  desktop-file-validate "$share/applications/tcgame.desktop" || fail "desktop-file-validate"
fi
if has appstreamcli; then
  appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >as.txt 2>&1 || {
    cat as.txt; fail "appstreamcli validate"; }
fi
if has man; then
  for page in man6/tcgame.6.gz man6/tcgame-endless.6.gz man1/tcdata.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
  done
fi

# ---- the manual pages name every host setting and every tcdata command
if has zcat; then
  zcat "$share/man/man6/tcgame.6.gz" >tcgame.6
  zcat "$share/man/man1/tcdata.1.gz" >tcdata.1
  names=$(grep -ho '"TCGAME_[A-Z0-9_]*"' "$source"/host/*.cpp | tr -d '"' | sort -u)
  [ -n "$names" ] || fail "no host settings found in $source/host"
  for name in $names; do
    grep -q "$name" tcgame.6 || fail "tcgame.6 does not describe $name (add it to dist/tcgame.6)"
  done
  commands=$(sed -n 's/^  tcdata \([a-z][a-z-]*\).*/\1/p' help.txt | sort -u)
  [ -n "$commands" ] || fail "no commands in tcdata --help"
  for cmd in $commands; do
    grep -q "^\\\\fB$cmd\\\\fR" tcdata.1 || fail "tcdata.1 does not describe tcdata $cmd"
  done
fi

[ $failures -eq 0 ] && echo "install layout: all checks passed"
[ $failures -eq 0 ]
