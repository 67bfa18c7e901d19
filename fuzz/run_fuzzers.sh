#!/usr/bin/env bash
# Fuzzes every target of a fuzz build in turn, each for a given time on all
# cores, from its seed corpus, and prints the executions per target.
#
# Usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS [JOBS]
#   BUILD_DIR  the fuzz preset's build folder (its bin/ holds the targets)
#   SECONDS    fuzzing time per target
#   JOBS       parallel fuzzing processes (default: the number of cores)
#
# Each target runs in libFuzzer's fork mode over a working corpus in
# BUILD_DIR/corpus/<target>/ (grown by the run, never checked in), seeded
# from fuzz/corpus/<target>/. A finding stops its target; the input is kept
# in fuzz/findings/<target>/ (not checked in). Exit status 1 when any target
# had a finding.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [JOBS]" >&2
  exit 2
fi
build=$1
seconds=$2
jobs=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)

# The largest input per target; the codec reads whole files, whose fast
# paths work in blocks of 4096 bytes.
max_len() {
  case $1 in
    codec_fuzz) echo 20000 ;;
    *) echo 4096 ;;
  esac
}

summary=()
failed=0
for seeds in "$here"/corpus/*/; do
  target=$(basename "$seeds")
  binary=$build/bin/$target
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary is missing; build the fuzz preset first (cmake --build --preset fuzz)" >&2
    failed=1
    summary+=("$(printf '%-16s %14s  %s' "$target" "-" "not built")")
    continue
  fi
  work=$build/corpus/$target
  findings=$here/findings/$target
  log=$build/fuzz-$target.log
  mkdir -p "$work" "$findings"
  echo "=== $target: ${seconds}s on $jobs processes (log: $log)"
  "$binary" -fork="$jobs" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=60 \
    -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1
  status=$?
  # Fork mode prints "#<total executions>: cov: ..." as it goes.
  execs=$(grep -oE '^#[0-9]+:' "$log" | tail -n 1 | tr -d '#:')
  execs=${execs:-0}
  if [ $status -ne 0 ] || grep -qE 'ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer)|broken guarantee' "$log"; then
    failed=1
    result="FINDING, see $log and $findings/"
    grep -m 3 -E 'broken guarantee|ERROR:|runtime error' "$log" | sed 's/^/    /'
    echo "    minimise: $binary -minimize_crash=1 -runs=100000 <input from $findings/>"
  else
    result="no finding"
  fi
  summary+=("$(printf '%-16s %14s  %s' "$target" "$execs" "$result")")
done

echo
echo "=== executions per target (${seconds}s each, $jobs processes)"
printf '%-16s %14s  %s\n' target executions result
printf '%s\n' "${summary[@]}"
exit $failed
