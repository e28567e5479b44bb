#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Records the demo game: the expert pilot of the data kit plays mission 1 as the demo game
# plays it, in the game's own code (tcdata playtest --demo writes the key byte of every frame),
# and those keys, closed by an Esc byte that ends the demo, become data/demo.txt. The real program
# then shows the demo once, left alone, to check that it wins mission 1 and returns to the title.
# Run from anywhere:  tools/record-demo.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dataset="$build/data/dataset"
[ -f "$dataset/mapl1" ] || dataset="$build/dataset"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds=75  # mission 1 takes the pilot a little over a minute
"$build/kit/tcdata" playtest "$dataset" 1 --pilot expert --demo "$seconds" --keys "$work/demo" >"$work/pilot.log" ||
  { cat "$work/pilot.log"; exit 1; }
printf '\100' >>"$work/demo"  # Esc: the demo ends here and the title comes back
frames=$(wc -c <"$work/demo")

# The real program, headless and left alone: the title, then the demo from this file.
mkdir "$work/set"
cp "$dataset"/* "$work/set/"
cp "$work/demo" "$work/set/demo"
(cd "$work/set" && TCGAME_VIDEO=none TCGAME_AUDIO=none TCGAME_BUILTIN=off TCGAME_TRACE=trace.txt \
  TCGAME_STOP_AT=$((frames + 4000)) "$build/tcgame" >/dev/null)
if ! grep ' screen=demo ' "$work/set/trace.txt" | grep -q ' targets=0 '; then
  echo "record-demo: the demo game did not win mission 1" >&2
  exit 1
fi
if ! sed -n '/ screen=demo /,$p' "$work/set/trace.txt" | grep -q ' screen=title '; then
  echo "record-demo: the title did not come back after the demo" >&2
  exit 1
fi

{
  echo "# The demo game: mission 1 played by the expert pilot of tcdata playtest (kit/pilot.cpp)"
  echo "# as the demo game plays it, recorded by tools/record-demo.sh, then an Esc byte that ends"
  echo "# the demo. COUNT KEYBITS a line."
  "$build/kit/tcdata" show "$work/demo"
} >"$root/data/demo.txt"
echo "record-demo: $frames frames of mission 1 (the last one ends the demo) written to data/demo.txt"
