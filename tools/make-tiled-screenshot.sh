#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes data/README.md's picture of a mission open in Tiled: the map data/missions/mapl1.tmx (its
# tileset drawn by the build) in Tiled on a virtual X screen (Xvfb), a hangar selected so that the
# properties show its script, captured with xwd and Netpbm.
#   tools/make-tiled-screenshot.sh [BUILD_DIR]   (writes docs/screenshots/tiled-mission.png)
# Needs the Debian packages tiled, xvfb, xdotool, x11-apps and netpbm.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
map="$root/data/missions/mapl1.tmx"
out="$root/docs/screenshots/tiled-mission.png"
[ -f "$root/data/missions/mapl1-blocks.png" ] || cmake --build "$build" --target tcgame_tilesets >/dev/null

work=$(mktemp -d)
display=":$((100 + $$ % 400))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
tiled=""
trap '[ -z "$tiled" ] || kill "$tiled" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY="$display" HOME="$work" XDG_RUNTIME_DIR="$work"
# A fresh Tiled: object names shown for the selected object only.
mkdir -p "$work/.config/mapeditor.org"
printf '[Interface]\nObjectLabelVisibility=1\n[Install]\nRunCount=1\n' >"$work/.config/mapeditor.org/tiled.conf"
sleep 1
tiled "$map" >"$work/tiled.log" 2>&1 &
tiled=$!
window=$(xdotool search --sync --onlyvisible --name "mapl1.tmx")
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 800
sleep 2
# The objects layer, the Select Objects tool, then a click on a hangar at the right edge of the map.
xdotool mousemove --window "$window" "${LAYER_X:-1043}" "${LAYER_Y:-145}" click 1
sleep 0.5
xdotool key --window "$window" s
xdotool mousemove --window "$window" "${HANGAR_X:-832}" "${HANGAR_Y:-349}" click 1
sleep 1
xwd -root -display "$display" | xwdtopnm 2>/dev/null | pnmtopng >"$out"
echo "wrote $out"
