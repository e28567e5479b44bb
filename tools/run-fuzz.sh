#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs every fuzz target of a fuzz build (cmake -DTCGAME_FUZZ=ON with clang) for SECONDS each
# (default 60) over its seed corpus, made afresh from the build's data set (the inputs a run adds
# are kept in BUILD_DIR/fuzz/corpus/<target> until the next run, which starts from the seeds again; X_play
# shares the seeds of X). Fails when any target
# crashes, leaks, hangs (an input running longer than its timeout) or reports a sanitizer finding;
# the failing input is kept as BUILD_DIR/fuzz/artifacts/<target>-*. Prints per target the
# executions, the seconds run, the executions a second (the play targets' goal: at least 2,000) and
# the edges covered (libFuzzer's cov: figure).   Usage: tools/run-fuzz.sh BUILD_DIR [SECONDS]
set -eu
build=$(cd "${1:?usage: tools/run-fuzz.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-60}
dataset="$build/data/dataset"
[ -f "$dataset/mapl1" ] || dataset="$build/dataset"
[ -f "$dataset/mapl1" ] || { echo "run-fuzz: no built data set under $build" >&2; exit 1; }
[ -f "$build/fuzz/targets.txt" ] || { echo "run-fuzz: $build is not a fuzz build" >&2; exit 1; }
targets=$(cat "$build/fuzz/targets.txt" | tr ';' ' ')

seeds="$build/fuzz/seeds"
rm -rf "$seeds"
"$build/fuzz/tcgame-fuzz-seeds" "$dataset" "$seeds"
mkdir -p "$build/fuzz/corpus" "$build/fuzz/artifacts" "$build/fuzz/logs"
# The targets work in a private directory of their own: every path they get must be absolute.

. "$(cd "$(dirname "$0")" && pwd)/fuzz-limits.sh"

# Every finding stops the target: UBSan halts on its first report, ASan and LSan always do.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"

failed=""
printf '%-14s %12s %9s %8s %6s  %s\n' target executions seconds "execs/s" cov result
for t in $targets; do
  corpus="$build/fuzz/corpus/$t"
  log="$build/fuzz/logs/$t.log"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  dict=$(fuzz_dict "$t" "$seeds")
  start=$(date +%s.%N)
  status=0
  # Output of the game itself (console lines, messages about malformed files) is dropped;
  # libFuzzer's own lines and every sanitizer report still reach the log.
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len="$(fuzz_max_len "$t")" -close_fd_mask=3 -print_final_stats=1 $dict \
    -artifact_prefix="$build/fuzz/artifacts/$t-" "$corpus" "$seeds/${t%_play}" >"$log" 2>&1 || status=$?
  end=$(date +%s.%N)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  result=ok
  if fuzz_failed "$status" "$log"; then
    result="FAILED (exit $status, log $log)"
    failed="$failed $log"
  fi
  printf '%-14s %12s %9s %8s %6s  %s\n' "$t" "${runs:-?}" "$took" "${rate:-?}" "${cov:-?}" "$result"
done

if [ -n "$failed" ]; then
  fuzz_show_failures run-fuzz $failed
  exit 1
fi
