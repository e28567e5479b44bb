#!/bin/sh
# Makes the README's screenshots with the capture setting: the title, a mission in play and the
# final screen. The reference pilot of the data kit (tcdata playtest) plays mission 1 in the game's
# own code; its keys are played into the real game as a key script, from the game's first frame of
# play on, in a game whose "cfg" ends after mission 1, so the final screen follows.
#   tools/make-screenshots.sh [BUILD_DIR]     (writes docs/screenshots/*.png)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
title_key=200

"$build/kit/tcdata" playtest "$build/data/dataset" 1 --keys "$work/keys.bin" >"$work/pilot.log" ||
  { cat "$work/pilot.log"; exit 1; }
printf '\001\001\003' >"$work/cfg"
run() { (cd "$work" && TCGAME_VIDEO=none TCGAME_AUDIO=none TCGAME_KEYS=keys.txt "$@" "$build/tcgame" >/dev/null); }
at() { grep " screen=$1 " "$work/trace.txt" | sed -n "${2}p" | sed 's/retrace=\([0-9]*\).*/\1/'; }
# The retrace of the first frame of play after the title key: the pilot's first key belongs there.
printf '%d +space\n%d -space\n' "$title_key" $((title_key + 4)) >"$work/keys.txt"
run env TCGAME_TRACE=trace.txt TCGAME_STOP_AT=$((title_key + 1000))
first=$(at play 1)
python3 - "$work/keys.bin" "$work/keys.txt" "$title_key" "$first" <<'PY'
import sys
keys = open(sys.argv[1], "rb").read()
title, first = int(sys.argv[3]), int(sys.argv[4])
names = [(0x01, "up"), (0x02, "down"), (0x04, "right"), (0x08, "left"), (0x10, "space")]
out = ["%d +space" % title, "%d -space" % (title + 4)]
held = 0
for i, k in enumerate(keys):
    for bit, name in names:
        if (k ^ held) & bit:
            out.append("%d %s%s" % (first + i, "+" if k & bit else "-", name))
    held = k
end = first + len(keys) + 400
out += ["%d +enter" % end, "%d -enter" % (end + 5)]   # leave the results screen
open(sys.argv[2], "w").write("\n".join(out) + "\n")
PY
run env TCGAME_TRACE=trace.txt TCGAME_STOP_AT=12000
if [ -z "$(at final 1)" ]; then
  echo "make-screenshots: the pilot's keys did not win mission 1 in the game (see $work)" >&2
  trap - EXIT
  exit 1
fi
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
  TCGAME_STOP_AT=$((title + 1)) "$build/tcgame" >/dev/null)
cp "$work/shots/$(printf %06d "$title").png" "$root/docs/screenshots/title.png"
cp "$work/shots/$(printf %06d "$play").png" "$root/docs/screenshots/play.png"
cp "$work/shots/$(printf %06d "$final").png" "$root/docs/screenshots/final.png"
echo "screenshots: title at retrace $title, play at $play, final at $final"
