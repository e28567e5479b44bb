#!/bin/bash
# A long fuzzing campaign over every target of a fuzz build (cmake -DTCGAME_FUZZ=ON with clang):
# HOURS of wall time on JOBS cores. Each target runs until it has made GOAL executions (default
# 10 million) or its share of the time is used up; a target that finishes early leaves its time to
# those still to start (fast targets first, so the slow ones get the most). The corpus of each
# target is kept in BUILD_DIR/fuzz/long/corpus/<target> and grows from one campaign to the next.
# Prints per target the executions, executions per second, coverage (libFuzzer's cov and ft) and
# the result; fails when any target crashed, leaked, hung or broke a property, keeping the input
# as BUILD_DIR/fuzz/long/artifacts/<target>-*.
#   Usage: tools/fuzz-long.sh BUILD_DIR [HOURS [JOBS [GOAL]]]
set -eu
build=$(cd "${1:?usage: tools/fuzz-long.sh BUILD_DIR [HOURS [JOBS [GOAL]]]}" && pwd)
hours=${2:-1}
jobs=${3:-$(nproc)}
goal=${4:-10000000}
dataset="$build/data/dataset"
[ -f "$dataset/mapl1" ] || { echo "fuzz-long: no built data set under $build" >&2; exit 1; }
[ -f "$build/fuzz/targets.txt" ] || { echo "fuzz-long: $build is not a fuzz build" >&2; exit 1; }
read -r -a all < <(tr ';' ' ' <"$build/fuzz/targets.txt")
here=$(cd "$(dirname "$0")" && pwd)

long="$build/fuzz/long"
seeds="$long/seeds"
rm -rf "$seeds" "$long/logs"
mkdir -p "$long/corpus" "$long/artifacts" "$long/logs"
"$build/fuzz/tcgame-fuzz-seeds" "$dataset" "$seeds"

# Fast targets first (by the rates measured on the development machine), the slow ones last.
order="cfg key_script settings_file best font title_picture sprite_bank picture title_palette mission cfg_play best_play demo
       mission_play"
queue=()
for t in $order; do
  for a in "${all[@]}"; do [ "$a" = "$t" ] && queue+=("$t"); done
done
for a in "${all[@]}"; do
  case " ${queue[*]} " in *" $a "*) ;; *) queue+=("$a") ;; esac
done

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
. "$here/fuzz-limits.sh"

start=$(date +%s)
deadline=$((start + $(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')))
running=0
launch() {
  local t=$1 share=$2 dict=""
  mkdir -p "$long/corpus/$t"
  case $t in picture | mission | mission_play | title_palette) dict="-dict=$seeds/chunks.dict" ;; esac
  (
    status=0
    "$build/fuzz/${t}_fuzz" -runs="$goal" -max_total_time="$share" -timeout=30 -rss_limit_mb=2048 \
      -max_len="$(fuzz_max_len "$t")" -close_fd_mask=3 -print_final_stats=1 $dict \
      -artifact_prefix="$long/artifacts/$t-" "$long/corpus/$t" "$seeds/${t%_play}" \
      >"$long/logs/$t.log" 2>&1 || status=$?
    echo "$status" >"$long/logs/$t.status"
  ) &
}
for ((i = 0; i < ${#queue[@]}; ++i)); do
  while [ "$running" -ge "$jobs" ]; do
    wait -n || true
    running=$((running - 1))
  done
  now=$(date +%s)
  left=$((${#queue[@]} - i))
  # The time left, shared by the targets not yet finished over the slots they will use.
  share=$(((deadline - now) * jobs / (left + running)))
  [ "$share" -gt $((deadline - now)) ] && share=$((deadline - now))
  [ "$share" -lt 10 ] && share=10
  echo "fuzz-long: ${queue[$i]} for up to ${share} s" >&2
  launch "${queue[$i]}" "$share"
  running=$((running + 1))
done
wait

failed=""
printf '%-14s %12s %9s %8s %8s %8s  %s\n' target executions seconds exec/s cov ft result
for t in "${queue[@]}"; do
  log="$long/logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -Eo 'ft: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  status=$(cat "$long/logs/$t.status" 2>/dev/null || echo '?')
  result=ok
  if [ "$status" != 0 ] || grep -Eq 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|==ERROR: libFuzzer|ALARM: working on the last Unit|fuzz: property broken' "$log"; then
    result="FAILED (exit $status, log $log)"
    failed="$failed $t"
  elif [ "${runs:-0}" -lt "$goal" ]; then
    result="below the goal of $goal"
  fi
  printf '%-14s %12s %9s %8s %8s %8s  %s\n' "$t" "${runs:-?}" "${took:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
echo "fuzz-long: $(( $(date +%s) - start )) s on $jobs jobs"
if [ -n "$failed" ]; then
  for t in $failed; do
    echo "---- $t: end of $long/logs/$t.log" >&2
    tail -n 40 "$long/logs/$t.log" >&2
  done
  echo "fuzz-long: failed:$failed" >&2
  exit 1
fi
