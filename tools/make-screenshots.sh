#!/bin/sh
# Makes the README's screenshots with the capture setting: the title, a mission in play and the
# final screen.
# - In play: the reference pilot of the data kit (tcdata playtest) plays mission 1 in the game's own
#   code; its keys are played into the real game as a key script from the game's first frame of
#   play on. (The real program does not follow the pilot's game frame for frame, so this shows real
#   play of mission 1, not necessarily a won one.)
# - The final screen: a game of a copy of the free data set whose "cfg" ends after mission 1 and
#   whose mission 1 keeps its map but has one target, straight ahead at the top, that the ship
#   shoots down by flying up the whole map with the fire key held.
#   tools/make-screenshots.sh [BUILD_DIR]     (writes docs/screenshots/*.png)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
title_key=200

# Runs the game headless in directory $1 with the key script keys.txt there, more settings after.
run() {
  dir=$1
  shift
  (cd "$dir" && env TCGAME_VIDEO=none TCGAME_AUDIO=none TCGAME_KEYS=keys.txt "$@" "$build/tcgame" \
    >/dev/null 2>>"$work/game.log")
}
# The retrace of the Nth page of a screen in the trace of directory $1.
at() { grep " screen=$2 " "$1/trace.txt" | sed -n "${3}p" | sed 's/retrace=\([0-9]*\).*/\1/'; }
title_keys() { printf '%d +space\n%d -space\n' "$title_key" $((title_key + 4)); }

# ---- in play
mkdir "$work/play"
"$build/kit/tcdata" playtest "$build/data/dataset" 1 --keys "$work/keys.bin" >"$work/pilot.log" ||
  { cat "$work/pilot.log"; exit 1; }
title_keys >"$work/play/keys.txt"
run "$work/play" TCGAME_TRACE=trace.txt TCGAME_STOP_AT=$((title_key + 1000))
first=$(at "$work/play" play 1)
python3 - "$work/keys.bin" "$first" >>"$work/play/keys.txt" <<'PY'
import sys
keys = open(sys.argv[1], "rb").read()
first = int(sys.argv[2])
names = [(0x01, "up"), (0x02, "down"), (0x04, "right"), (0x08, "left"), (0x10, "space")]
held = 0
for i, k in enumerate(keys):
    for bit, name in names:
        if (k ^ held) & bit:
            print("%d %s%s" % (first + i, "+" if k & bit else "-", name))
    held = k
PY
run "$work/play" TCGAME_TRACE=trace.txt TCGAME_STOP_AT=$((first + 3000))
# From the 1500th frame on, the first with enemies and their shots about and no explosion hiding
# the ship.
play=$(grep " screen=play " "$work/play/trace.txt" | sed -n '1500,$p' |
  grep -v ' enemies=[01] ' | grep -v ' eshots=0 ' | grep ' explosions=0 ' | sed -n 1p |
  sed 's/retrace=\([0-9]*\).*/\1/')
[ -n "$play" ] || play=$(at "$work/play" play 1500)
run "$work/play" TCGAME_CAPTURE=shots TCGAME_CAPTURE_AT="$play" TCGAME_STOP_AT=$((play + 1))

# ---- the final screen
cp -R "$root/data" "$work/src"
printf '1 1 3\n' >"$work/src/cfg.txt"
python3 - "$work/src/missions/mapl1.txt" <<'PY'
import sys
path = sys.argv[1]
row, col = 2, 4  # the column the ship starts over
out, grid = [], None
for line in open(path):
    if grid is None and line.strip() == "map":
        grid = 0
    elif grid is not None and line.strip() == "end":
        out.append(line)
        break
    elif grid is not None:
        if grid == row:
            label, tiles = line.split(":", 1)
            words = tiles.split()
            words[col] = "bunker"
            line = label + ": " + " ".join(words) + "\n"
        grid += 1
    out.append(line)
out.append("target %d,%d hp 3\n" % (row, col))
open(path, "w").write("".join(out))
PY
"$build/kit/tcdata" build "$work/src" "$work/final" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
{ title_keys; printf '%d +space\n' $((title_key + 280)); } >"$work/final/keys.txt"
run "$work/final" TCGAME_BUILTIN=off TCGAME_TRACE=trace.txt TCGAME_STOP_AT=3000
done_at=$(at "$work/final" complete 1)
[ -n "$done_at" ] || { cat "$work/game.log"; echo "make-screenshots: the one-target mission was not won" >&2; exit 1; }
printf '%d -space\n%d +enter\n%d -enter\n' $((done_at + 200)) $((done_at + 300)) $((done_at + 305)) \
  >>"$work/final/keys.txt"
run "$work/final" TCGAME_BUILTIN=off TCGAME_TRACE=trace.txt TCGAME_STOP_AT=$((done_at + 1500))
final=$(at "$work/final" final 1)
[ -n "$final" ] || { cat "$work/game.log"; echo "make-screenshots: no final screen" >&2; exit 1; }
final=$((final + 200))
run "$work/final" TCGAME_BUILTIN=off TCGAME_CAPTURE=shots TCGAME_CAPTURE_AT="$final" TCGAME_STOP_AT=$((final + 1))

# ---- the title picture stands, revealed, while the title waits for a key: no key, a capture at 400
title=400
mkdir "$work/title"
: >"$work/title/keys.txt"
run "$work/title" TCGAME_CAPTURE=shots TCGAME_CAPTURE_AT=$title TCGAME_STOP_AT=$((title + 1))

mkdir -p "$root/docs/screenshots"
cp "$work/title/shots/$(printf %06d "$title").png" "$root/docs/screenshots/title.png"
cp "$work/play/shots/$(printf %06d "$play").png" "$root/docs/screenshots/play.png"
cp "$work/final/shots/$(printf %06d "$final").png" "$root/docs/screenshots/final.png"
echo "screenshots: title at retrace $title, play at $play, final at $final"
