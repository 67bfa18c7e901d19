#!/usr/bin/env bash
# Makes the man page of a command-line program from its own --help and
# --version output (help_records.awk reads the help, records_to_man.awk
# writes the page), so that the page says what the program says.
#
#   make_man_page.sh PROGRAM OUTPUT SUMMARY
#
# PROGRAM is the built program (its file name is the command's name),
# OUTPUT the page to write (replaced only once it is complete), SUMMARY the
# description on the page's NAME line.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 PROGRAM OUTPUT SUMMARY" >&2
  exit 2
fi
program=$1
output=$2
summary=$3
here=$(cd "$(dirname "$0")" && pwd)

help=$("$program" --help)
version=$("$program" --version)
printf '%s\n' "$help" | awk -f "$here/help_records.awk" |
  awk -v program="$(basename "$program")" -v version="$version" -v summary="$summary" \
    -f "$here/records_to_man.awk" >"$output.tmp"
mv "$output.tmp" "$output"
