# Sourced by tools/run-fuzz.sh and tools/fuzz-long.sh: the largest input each fuzz target gets, a
# little more than the file its loader ever reads.
fuzz_max_len() {
  case $1 in
    sprite_bank | picture | title_picture) echo 70000 ;;
    mission | mission_play) echo 12000 ;;
    font | key_script | settings_file) echo 4096 ;;
    title_palette) echo 2048 ;;
    demo | demo_play) echo 1024 ;;
    best | cfg | best_play | cfg_play) echo 64 ;;
    *) echo 4096 ;;
  esac
}
