#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the README's screenshots with the capture setting: the title, a mission in play and the
# final screen. The expert pilot of the data kit (tcdata playtest --pilot expert) plays mission 1
# in the game's own code; its keys are played into the real game as a key script, in a game whose
# "cfg" ends after mission 1, so that the final screen follows the pilot's win.
#   tools/make-screenshots.sh [BUILD_DIR]     (writes docs/screenshots/*.png)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
title_key=200

"$build/kit/tcdata" playtest "$build/data/dataset" 1 --pilot expert --keys "$work/keys.bin" >"$work/pilot.log" ||
  { cat "$work/pilot.log"; exit 1; }
printf '\001\001\003' >"$work/cfg"
run() { (cd "$work" && TCGAME_VIDEO=none TCGAME_AUDIO=none TCGAME_KEYS=keys.txt "$@" "$build/tcgame" >/dev/null 2>>game.log); }
at() { grep " screen=$1 " "$work/trace.txt" | sed -n "${2}p" | sed 's/retrace=\([0-9]*\).*/\1/'; }

# The pilot's key of frame i must be down while the game's frame i - 1 is on the screen, so it goes
# to the retrace that showed frame i - 1. Where the game waits (a flash, a lost ship) frames and
# retraces part, so the key script is made again from the trace of the try before, until the game
# wins as the pilot did (each try places the keys right up to one more wait).
printf '%d +space\n%d -space\n' "$title_key" $((title_key + 4)) >"$work/keys.txt"
run env TCGAME_TRACE=trace.txt TCGAME_STOP_AT=$((title_key + 1000))
tries=0
while :; do
  python3 - "$work/keys.bin" "$work/trace.txt" "$work/keys.txt" "$title_key" <<'PY'
import sys
keys = open(sys.argv[1], "rb").read()
title = int(sys.argv[4])
shown = {}  # frame number of play -> the retrace that first showed it
for line in open(sys.argv[2]):
    f = dict(w.split("=", 1) for w in line.split() if "=" in w)
    if f.get("screen") == "play" and f.get("mission") == "1":
        shown.setdefault(int(f["frame"]), int(f["retrace"]))
first = min(shown)
at, last = [], shown[first] - 1
for i in range(len(keys)):
    r = shown.get(first + i - 1)
    last = r if r is not None else last + 1
    at.append(last)
names = [(0x01, "up"), (0x02, "down"), (0x04, "right"), (0x08, "left"), (0x10, "space")]
out = ["%d +space" % title, "%d -space" % (title + 4)]
held = 0
for k, r in zip(keys, at):
    for bit, name in names:
        if (k ^ held) & bit:
            out.append("%d %s%s" % (r, "+" if k & bit else "-", name))
    held = k
end = at[-1] + 400
out += ["%d +enter" % end, "%d -enter" % (end + 5)]   # leave the results screen
open(sys.argv[3], "w").write("\n".join(out) + "\n")
PY
  run env TCGAME_TRACE=trace.txt TCGAME_STOP_AT=16000
  [ -n "$(at final 1)" ] && break
  tries=$((tries + 1))
  if [ "$tries" -ge 40 ]; then
    cat "$work/game.log" >&2
    echo "make-screenshots: the pilot's keys did not win mission 1 in the game" >&2
    exit 1
  fi
done
# In play: from the 1500th frame on, the first with enemies and their shots about and no explosion
# hiding the ship.
play=$(grep " screen=play " "$work/trace.txt" | sed -n '1500,$p' |
  grep -v ' enemies=[01] ' | grep -v ' eshots=0 ' | grep ' explosions=0 ' | sed -n 1p |
  sed 's/retrace=\([0-9]*\).*/\1/')
[ -n "$play" ] || play=$(at play 1500)
final=$(( $(at final 1) + 200 ))
mkdir -p "$work/shots" "$root/docs/screenshots"
run env TCGAME_CAPTURE=shots TCGAME_CAPTURE_AT="$play,$final" TCGAME_STOP_AT=$((final + 1))
# The title picture stands, revealed, while the title waits for a key: no key, a capture at 400.
title=400
(cd "$work" && TCGAME_VIDEO=none TCGAME_AUDIO=none TCGAME_CAPTURE=shots TCGAME_CAPTURE_AT=$title \
  TCGAME_STOP_AT=$((title + 1)) "$build/tcgame" >/dev/null 2>>"$work/game.log")
cp "$work/shots/$(printf %06d "$title").png" "$root/docs/screenshots/title.png"
cp "$work/shots/$(printf %06d "$play").png" "$root/docs/screenshots/play.png"
cp "$work/shots/$(printf %06d "$final").png" "$root/docs/screenshots/final.png"
echo "screenshots: title at retrace $title, play at $play, final at $final ($((tries + 1)) tries)"
