#!/bin/sh
# Records the demo game: the mission pilot of the endless test plays mission 1 in-process (the
# test writes the key byte of every frame), those keys are played into the real game headless as a
# key script, the game records what its mission frames read (TCGAME_RECORD), and the recording
# becomes data/demo.txt. Run from anywhere:  tools/record-demo.sh [BUILD_DIR]
#
# Lining up: the demo game's first frame acts on no demo byte (it reads its first byte after the
# player step), so the pilot's first frame is kept idle, and the recording leaves out the keys of a
# mission's first frame; the demo then repeats the recorded game frame for frame.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dataset="$build/data/dataset"
[ -f "$dataset/mapl1" ] || dataset="$build/dataset"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Retraces of the headless run: Space at the title, then the first mission frame reads the keys
# that reach the keyboard at retrace FIRST (the mission screen's fly-in comes between).
title_key=200
first=474

TCGAME_DEMO_KEYS="$work/keys.bin" "$build/tests/missions_endless_test" \
  --gtest_filter='DemoPilot.*' >"$work/pilot.log" || { cat "$work/pilot.log"; exit 1; }
frames=$(wc -c <"$work/keys.bin")

python3 - "$work/keys.bin" "$work/keys.txt" "$title_key" "$first" <<'EOF'
import sys
keys = open(sys.argv[1], "rb").read()
title, first = int(sys.argv[3]), int(sys.argv[4])
names = [(0x01, "up"), (0x02, "down"), (0x04, "right"), (0x08, "left"), (0x10, "space")]
out = ["# the pilot's keys, one change a line", "%d +space" % title, "%d -space" % (title + 4)]
held = 0
for i, k in enumerate(keys):
    for bit, name in names:
        if (k ^ held) & bit:
            out.append("%d %s%s" % (first + i, "+" if k & bit else "-", name))
    held = k
open(sys.argv[2], "w").write("\n".join(out) + "\n")
EOF

cp "$dataset"/* "$work/"
(cd "$work" && TCGAME_VIDEO=none TCGAME_AUDIO=none TCGAME_BUILTIN=off TCGAME_KEYS=keys.txt \
  TCGAME_RECORD=rec.bin TCGAME_TRACE=trace.txt TCGAME_STOP_AT=$((first + frames + 20)) \
  "$build/tcgame" >/dev/null)

# The recording leaves out the keys of the mission's first frame (a demo frame reads its byte
# after acting), so it must equal the pilot's keys from the second frame on.
tail -c +2 "$work/keys.bin" >"$work/keys-after-first.bin"
head -c $((frames - 1)) "$work/rec.bin" >"$work/rec-mission1.bin"
if ! cmp -s "$work/keys-after-first.bin" "$work/rec-mission1.bin"; then
  echo "record-demo: the game read other keys than the pilot gave (check the retraces above)" >&2
  exit 1
fi
last=$(grep 'screen=play' "$work/trace.txt" | grep ' mission=1 ' | tail -1)
case "$last" in
  *" targets=0 "*) ;;
  *) echo "record-demo: mission 1 was not won in the recorded game: $last" >&2; exit 1 ;;
esac

cp "$work/rec-mission1.bin" "$work/demo"
{
  echo "# The demo game: mission 1 played by the mission pilot of tests/support/missions_autopilot.cpp,"
  echo "# recorded from the real game by tools/record-demo.sh. COUNT KEYBITS a line."
  "$build/kit/tcdata" show "$work/demo"
} >"$root/data/demo.txt"
echo "record-demo: $((frames - 1)) frames of mission 1 written to data/demo.txt"
