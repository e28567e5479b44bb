#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes a picture of every mission in play on both display paths, for data/README.md: the golden
# run's keys of mission N (tests/golden/missionN.keys, the playtest pilot's play) are played into
# the real game, started at mission N by a "cfg", once on the VGA path (tcgame v) and once on the
# EGA path (tcgame e), and the first page after the 600th of play with an enemy and an enemy shot
# on the screen, no explosion and the map filling the view is captured. (The EGA path waits for no
# fades, so the keys meet its frames at other times and its game goes otherwise.)
#   tools/make-mission-pictures.sh [BUILD_DIR]   (writes docs/screenshots/missions/{vga,ega}-N.png)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$root/docs/screenshots/missions"
mkdir -p "$out"
for n in 1 2 3 4 5 6 7 8 9 10; do
  stop=$(sed -n 's/^stop //p' "$root/tests/golden/mission$n.golden")
  for path in vga ega; do
    dir="$work/$path$n"
    mkdir -p "$dir/shots"
    printf "\\$(printf %o "$n")\\$(printf %o "$n")\\003" >"$dir/cfg"
    play() { (cd "$dir" && TCGAME_VIDEO=none TCGAME_AUDIO=none TCGAME_KEYS="$root/tests/golden/mission$n.keys" \
      "$@" "$build/tcgame" "$(echo $path | cut -c1)" >/dev/null 2>>"$dir/game.log"); }
    play env TCGAME_TRACE=trace.txt TCGAME_STOP_AT="$stop"
    at=$(grep " screen=play " "$dir/trace.txt" | sed -n '600,$p' | grep -v ' enemies=0 ' | grep -v ' eshots=0 ' |
      grep ' explosions=0 ' | awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^scroll=/ && substr($i, 8) + 0 >= 20000) { print; exit } }' |
      sed 's/retrace=\([0-9]*\).*/\1/')
    [ -n "$at" ] || at=$(grep " screen=play " "$dir/trace.txt" | sed -n '600p' | sed 's/retrace=\([0-9]*\).*/\1/')
    play env TCGAME_CAPTURE=shots TCGAME_CAPTURE_AT="$at" TCGAME_STOP_AT=$((at + 1))
    cp "$dir/shots/$(printf %06d "$at").png" "$out/$path-$n.png"
    echo "mission $n, $path: retrace $at"
  done
done
