#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A long fuzzing campaign over every target of a fuzz build (cmake -DTCGAME_FUZZ=ON with clang):
# HOURS of wall time on JOBS cores. The loaders (the targets without _play) come first: each runs
# until it has made GOAL executions (default 10 million) or the campaign's time is up, the slowest
# first, and the slowest of all as two processes sharing one corpus (libFuzzer reloads the
# corpus folder, so each sees what the other found). The play targets then take the cores as the
# loaders free them, until the time is up. The corpus of each target is kept in
# BUILD_DIR/fuzz/long/corpus/<target> and grows from one campaign to the next.
# Prints per target the executions (all its processes together), seconds, executions per second,
# coverage (libFuzzer's cov and ft) and the result; fails when any target crashed, leaked, hung or
# broke a property, keeping the input as BUILD_DIR/fuzz/long/artifacts/<target>-*.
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

# The loaders, slowest first by the rates measured on the development machine (executions per
# second on one core: mission 2,100, picture 2,900, settings_file 3,000, tmx 4,500, sprite_bank 5,800,
# best 6,800, title_palette 6,400, key_script 10,000, title_picture 12,900, font 13,500, demo
# 31,000, cfg 32,000); the three slowest need more than an hour on one core for the goal, so they
# run as two processes. Then the play targets. Targets not named here run last.
order="mission:2 picture:2 settings_file:2 tmx sprite_bank best title_palette key_script title_picture font demo cfg
       mission_play demo_play cfg_play best_play"
units=()
for entry in $order; do
  for a in "${all[@]}"; do
    if [ "$a" = "${entry%%:*}" ]; then
      n=1
      case $entry in *:*) n=${entry#*:} ;; esac
      for ((k = 1; k <= n; ++k)); do units+=("$a:$k:$n"); done
    fi
  done
done
for a in "${all[@]}"; do
  case " ${units[*]} " in *" $a:1:"*) ;; *) units+=("$a:1:1") ;; esac
done
targets=()
for u in "${units[@]}"; do
  case " ${targets[*]} " in *" ${u%%:*} "*) ;; *) targets+=("${u%%:*}") ;; esac
done

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
. "$here/fuzz-limits.sh"

start=$(date +%s)
deadline=$((start + $(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')))
# One process of a target: process k of n makes its share of the goal.
launch() {
  local t=$1 k=$2 n=$3 seconds=$4 dict
  dict=$(fuzz_dict "$t" "$seeds")
  mkdir -p "$long/corpus/$t"
  (
    status=0
    "$build/fuzz/${t}_fuzz" -runs="$(((goal + n - 1) / n))" -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=2048 -max_len="$(fuzz_max_len "$t")" -close_fd_mask=3 -print_final_stats=1 $dict \
      -artifact_prefix="$long/artifacts/$t-" "$long/corpus/$t" "$seeds/${t%_play}" \
      >"$long/logs/$t.$k.log" 2>&1 || status=$?
    echo "$status" >"$long/logs/$t.$k.status"
  ) &
}
running=0
for u in "${units[@]}"; do
  while [ "$running" -ge "$jobs" ]; do
    wait -n || true
    running=$((running - 1))
  done
  IFS=: read -r t k n <<<"$u"
  seconds=$((deadline - $(date +%s)))
  [ "$seconds" -lt 10 ] && seconds=10
  echo "fuzz-long: $t (process $k of $n) for up to $seconds s" >&2
  launch "$t" "$k" "$n" "$seconds"
  running=$((running + 1))
done
wait

# The sum, the largest or the last figure of a libFuzzer statistic over a target's logs.
stat_sum() { cat "$long/logs/$1".*.log | sed -n "s/^stat::$2: *//p" | awk '{ s += $1 } END { print s + 0 }'; }
stat_max() { cat "$long/logs/$1".*.log | sed -n "$2" | awk 'BEGIN { m = 0 } $1 > m { m = $1 } END { print m }'; }
failed=""
printf '%-14s %12s %9s %8s %8s %8s  %s\n' target executions seconds exec/s cov ft result
for t in "${targets[@]}"; do
  runs=$(stat_sum "$t" number_of_executed_units)
  rate=$(stat_sum "$t" average_exec_per_sec)
  took=$(stat_max "$t" 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p')
  cov=$(stat_max "$t" 's/.*cov: \([0-9]*\).*/\1/p')
  ft=$(stat_max "$t" 's/.* ft: \([0-9]*\).*/\1/p')
  result=ok
  for status in "$long/logs/$t".*.status; do
    log=${status%.status}.log
    if fuzz_failed "$(cat "$status")" "$log"; then
      result="FAILED (exit $(cat "$status"), log $log)"
      failed="$failed $log"
    fi
  done
  if [ "$result" = ok ] && [ "$runs" -lt "$goal" ]; then
    case $t in *_play) result="played as long as the time allowed" ;; *) result="below the goal of $goal" ;; esac
  fi
  printf '%-14s %12s %9s %8s %8s %8s  %s\n' "$t" "$runs" "$took" "$rate" "$cov" "$ft" "$result"
done
echo "fuzz-long: $(($(date +%s) - start)) s on $jobs jobs"
if [ -n "$failed" ]; then
  fuzz_show_failures fuzz-long $failed
  exit 1
fi
