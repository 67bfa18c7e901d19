#!/usr/bin/env bash
# The command-line benchmark of make bench.
#
#   bench/cli_bench.sh [--lines N] [--runs R] BIN_DIR RESULTS_DIR
#
# Writes a generated program of N lines (default 1000000: about 43 MB, CRLF,
# a jump in about every fiftieth line) to a temporary folder, then times, R
# times each (default 7), interleaved so that a noisy moment hits all three:
#   cat FILE > /dev/null                        reading the file at all
#   mawk '...' FILE > OUT                       a renumbering that ignores jumps
#   brenlo renumber --max 99999999 FILE > OUT   (wide enough that no number wraps)
# and prints the medians, brenlo's ratio to awk and to cat, brenlo's peak
# resident memory (/usr/bin/time -f %M) against the input and output sizes,
# and how many jumps of each output still name the line they named before.
# The same figures go to RESULTS_DIR/cli.json.
#
# BIN_DIR holds brenlo and brenlo_make_program. Exits 1 when a command fails
# or when brenlo's output has a jump that no longer names its line.
set -euo pipefail

usage() {
  echo "usage: $0 [--lines N] [--runs R] BIN_DIR RESULTS_DIR" >&2
  exit 2
}

lines=1000000
runs=7
while [ $# -gt 0 ]; do
  case "$1" in
    --lines) [ $# -ge 2 ] || usage; lines=$2; shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    --*) echo "$0: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
bin=$1
results=$2
brenlo=$bin/brenlo
generator=$bin/brenlo_make_program
for tool in "$brenlo" "$generator"; do
  if [ ! -x "$tool" ]; then
    echo "$0: $tool is missing; build the bench preset first (make bench)" >&2
    exit 1
  fi
done
for tool in mawk /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing; make deps installs it" >&2
    exit 1
  fi
done
mkdir -p "$results"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/program.nc
"$generator" "$lines" "$input" >/dev/null
input_bytes=$(stat -c %s "$input")

awk_renumber='{sub(/^N[0-9]+ */,""); printf "N%d %s\n", NR*10, $0}'
run_cat() { cat "$input" >/dev/null; }
run_awk() { mawk "$awk_renumber" "$input" >"$work/awk.nc"; }
run_brenlo() { "$brenlo" renumber --max 99999999 "$input" >"$work/brenlo.nc"; }

# Microseconds of wall time one command takes.
micros() {
  local t0 t1
  t0=${EPOCHREALTIME/./}
  "$@"
  t1=${EPOCHREALTIME/./}
  echo $((t1 - t0))
}

median() { printf '%s\n' "$@" | sort -n | mawk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
seconds() { mawk -v u="$1" 'BEGIN {printf "%.3f", u / 1e6}'; }
ratio() { mawk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

run_cat  # the file into the page cache, so that every tool reads it from memory
cat_times=() awk_times=() brenlo_times=()
for ((r = 0; r < runs; r++)); do
  cat_times+=("$(micros run_cat)")
  awk_times+=("$(micros run_awk)")
  brenlo_times+=("$(micros run_brenlo)")
done
cat_us=$(median "${cat_times[@]}")
awk_us=$(median "${awk_times[@]}")
brenlo_us=$(median "${brenlo_times[@]}")
output_bytes=$(stat -c %s "$work/brenlo.nc")

# Peak resident memory, in one more run of each under GNU time (KiB).
/usr/bin/time -f %M -o "$work/brenlo.rss" "$brenlo" renumber --max 99999999 "$input" >"$work/brenlo.nc"
/usr/bin/time -f %M -o "$work/awk.rss" mawk "$awk_renumber" "$input" >"$work/awk.nc"
brenlo_rss=$(($(tail -n 1 "$work/brenlo.rss") * 1024))
awk_rss=$(($(tail -n 1 "$work/awk.rss") * 1024))
rss_limit=$((3 * (input_bytes + output_bytes)))

# Jumps that still name their line: line i of the output is line i of the
# input; a jump of input line i to number t names the first line j that
# carried t, so the output's jump must name the number output line j carries.
check_jumps='
  function lineno(s) { return match(s, /^N[0-9]+/) ? substr(s, 2, RLENGTH - 1) + 0 : -1 }
  function target(s,   k, rest) {
    k = index(s, "GOTO"); if (k == 0) return -1
    rest = substr(s, k + 4); sub(/^ */, "", rest)
    return match(rest, /^[0-9]+/) ? substr(rest, 1, RLENGTH) + 0 : -1
  }
  FNR == NR { inlines = FNR; n = lineno($0); if (n >= 0 && !(n in line)) line[n] = FNR
              t = target($0); if (t >= 0) jump[FNR] = t; next }
  { outlines = FNR; newno[FNR] = lineno($0); if (FNR in jump) newjump[FNR] = target($0) }
  END {
    total = right = 0
    for (i in jump) { total++; if ((jump[i] in line) && newjump[i] == newno[line[jump[i]]]) right++ }
    printf "%d %d %d\n", total, right, (outlines == inlines)
  }'
read -r jumps brenlo_right brenlo_same < <(mawk "$check_jumps" "$input" "$work/brenlo.nc")
read -r _ awk_right _ < <(mawk "$check_jumps" "$input" "$work/awk.nc")

to_awk=$(ratio "$brenlo_us" "$awk_us")
to_cat=$(ratio "$brenlo_us" "$cat_us")
speed_met=$(mawk -v r="$to_awk" 'BEGIN {print (r <= 0.33) ? "met" : "MISSED"}')
rss_met=$([ "$brenlo_rss" -le "$rss_limit" ] && echo met || echo MISSED)
mb() { mawk -v b="$1" 'BEGIN {printf "%.1f", b / 1e6}'; }

echo
echo "Command line on a $lines-line program ($(mb "$input_bytes") MB, CRLF, $jumps jumps), median of $runs runs ($(date +%F), $(nproc) cores)"
echo
printf '  %-44s %9s %10s\n' "command" "median s" "brenlo / it"
printf '  %-44s %9s %10s\n' "cat FILE > /dev/null" "$(seconds "$cat_us")" "$to_cat"
printf '  %-44s %9s %10s\n' "mawk renumbering (unaware of jumps)" "$(seconds "$awk_us")" "$to_awk"
printf '  %-44s %9s\n' "brenlo renumber --max 99999999 FILE > OUT" "$(seconds "$brenlo_us")"
echo
echo "  brenlo against awk: $to_awk (target <= 0.33): $speed_met"
echo "  peak resident memory of brenlo: $(mb "$brenlo_rss") MB against 3 x (input + output) = $(mb "$rss_limit") MB: $rss_met (mawk: $(mb "$awk_rss") MB)"
echo "  jumps still naming their line: brenlo $brenlo_right of $jumps, awk $awk_right of $jumps"

cat >"$results/cli.json" <<EOF
{
  "date": "$(date +%F)",
  "cores": $(nproc),
  "lines": $lines,
  "runs": $runs,
  "input_bytes": $input_bytes,
  "output_bytes": $output_bytes,
  "median_s": {"cat": $(seconds "$cat_us"), "awk": $(seconds "$awk_us"), "brenlo": $(seconds "$brenlo_us")},
  "brenlo_to_awk": $to_awk,
  "brenlo_to_cat": $to_cat,
  "target_to_awk": 0.33,
  "speed_met": $([ "$speed_met" = met ] && echo true || echo false),
  "peak_rss_bytes": {"brenlo": $brenlo_rss, "awk": $awk_rss},
  "rss_limit_bytes": $rss_limit,
  "rss_met": $([ "$rss_met" = met ] && echo true || echo false),
  "jumps": {"total": $jumps, "brenlo_right": $brenlo_right, "awk_right": $awk_right}
}
EOF

if [ "$brenlo_right" != "$jumps" ] || [ "$brenlo_same" != 1 ]; then
  echo "$0: brenlo's output has jumps that no longer name their line, or lost lines; see $results/cli.json" >&2
  exit 1
fi
