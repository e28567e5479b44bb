#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the free set's Tiled maps data/missions/mapl1.tmx .. mapl10.tmx afresh from the text
# sources data/missions/mapl1.txt .. mapl10.txt (as make_missions.py writes them): the data set is
# built from data/ without its maps, then each mission is exported with the tile names of
# data/sprites/blocks.txt. Writes the maps' tilesets (maplN-blocks.png) beside them too; the build
# draws those again whenever it runs. Run it after the text sources changed; edits made in Tiled
# since are replaced.   Usage: tools/missions-to-tmx.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tcdata -j "${JOBS:-4}" >/dev/null
tcdata="$build/kit/tcdata"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sources without the maps, so that every mission is compiled from its text.
cp -R "$root/data" "$work/src"
rm -f "$work/src/missions/"*.tmx "$work/src/missions/"*-blocks.png
"$tcdata" build "$work/src" "$work/set" 2>"$work/build.log" || { cat "$work/build.log" >&2; exit 1; }
for n in 1 2 3 4 5 6 7 8 9 10; do
  "$tcdata" map export "$work/set/mapl$n" "$root/data/missions" --names "$root/data/sprites/blocks.txt"
  # The map must give back the mission its text gave, byte for byte.
  "$tcdata" map import "$root/data/missions/mapl$n.tmx" "$work/mapl$n.back" 2>/dev/null
  cmp -s "$work/set/mapl$n" "$work/mapl$n.back" || { echo "missions-to-tmx: mapl$n.tmx differs from mapl$n.txt" >&2; exit 1; }
done
