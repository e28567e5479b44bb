#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the golden runs again, on purpose: for each mission of the free data set the reference
# pilot's play (tcdata playtest) becomes tests/golden/missionN.keys, and what the real program does with it (hash of
# the whole trace, hashes of the pictures at four retraces) tests/golden/missionN.golden. Run it
# when a change alters the game's behaviour, and say why in the commit that updates the files.
#   Usage: tools/make-golden.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dataset="$build/data/dataset"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" -j "${JOBS:-4}" --target tcgame tcdata tcgame-golden-pilot golden_test >/dev/null
for n in 1 2 3 4 5 6 7 8 9 10; do
  # The pilot's play of the mission, up to its frame limit (ten minutes), key byte by key byte.
  "$build/kit/tcdata" playtest "$dataset" "$n" --keys "$work/keys$n" >"$work/playtest$n.log" ||
    { cat "$work/playtest$n.log"; exit 1; }
  "$build/tests/tcgame-golden-pilot" "$n" "$work/keys$n"
done
TCGAME_GOLDEN_UPDATE=1 "$build/tests/golden_test" >/dev/null
"$build/tests/golden_test" --gtest_brief=1
