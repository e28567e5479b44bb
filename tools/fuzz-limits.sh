# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by tools/run-fuzz.sh and tools/fuzz-long.sh: the largest input each fuzz target gets (a
# little more than the file its loader ever reads), its dictionary, and how a failed run is told and
# shown.
fuzz_max_len() {
  case $1 in
    sprite_bank | picture | title_picture) echo 70000 ;;
    mission | mission_play) echo 12000 ;;
    tmx) echo 65536 ;;
    font | key_script | settings_file) echo 4096 ;;
    title_palette) echo 2048 ;;
    demo | demo_play) echo 1024 ;;
    best | cfg | best_play | cfg_play) echo 64 ;;
    state_file) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

# fuzz_dict TARGET SEEDS: the dictionary option of a target's run (none for most): the chunk tags
# the picture and mission loaders search for, the words of a Tiled map.
fuzz_dict() {
  case $1 in
    picture | mission | mission_play | title_palette) echo "-dict=$2/chunks.dict" ;;
    tmx) echo "-dict=$2/tmx.dict" ;;
  esac
}

# fuzz_failed STATUS LOG: true when a fuzz process ended with a STATUS other than 0 or its LOG holds
# a report (a sanitizer's, libFuzzer's own, a timeout, a broken property).
fuzz_failed() {
  [ "$1" != 0 ] ||
    grep -Eq 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|==ERROR: libFuzzer|ALARM: working on the last Unit|fuzz: property broken' "$2"
}

# fuzz_show_failures NAME LOG...: the end of each failed LOG, then which they were, on standard error.
fuzz_show_failures() {
  fuzz_name=$1
  shift
  for fuzz_log in "$@"; do
    echo "---- end of $fuzz_log" >&2
    tail -n 40 "$fuzz_log" >&2
  done
  echo "$fuzz_name: failed: $*" >&2
}
