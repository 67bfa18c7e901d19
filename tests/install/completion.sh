#!/usr/bin/env bash
# The installed bash completion offers what brenlo accepts: the operations
# and options that its --help and each `brenlo OPERATION --help` list (read
# here with grep, independently of how the completion was made), the values
# the program takes for --control and --encoding, files where a file goes,
# and nothing after an option that wants a number or a text.
#
#   completion.sh PREFIX WORK
source "$(dirname "$0")/testlib.sh"

prefix=$1 work=$2
brenlo=$prefix/bin/brenlo
script=$prefix/share/bash-completion/completions/brenlo
[ -f "$script" ] || fail "$script is not installed"
fresh_dir "$work"
touch "$work/a.nc" "$work/b.nc" "$work/notes.txt"
cd "$work"

# shellcheck source=/dev/null
source "$script"

# WORDS sorted, on one line.
words_line() {
  [ $# -eq 0 ] || printf '%s\n' "$@" | sort | paste -sd ' '
}

# The candidates offered for the last of WORDS, sorted, on one line.
candidates() {
  local COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
  _brenlo
  words_line "${COMPREPLY[@]}"
}

# The rows of the Operations section of brenlo --help.
operations=$("$brenlo" --help | sed -n '/^Operations:$/,/^$/p' | sed -E -n 's/^  ([a-z-]+) .*/\1/p')
[ -n "$operations" ] || fail "brenlo --help lists no operations"
# The short and long names of the option rows of `brenlo OPERATION --help`.
options_of() {  # OPERATION
  "$brenlo" "$1" --help | grep -E '^  -' | sed -E 's/^  //; s/  .*//' | grep -oE -- '--?[a-zA-Z][a-z-]*'
}

# Every operation, and the options brenlo takes without one.
expect_same "candidates for 'brenlo '" "$(words_line $operations -h --help --version)" "$(candidates brenlo '')"
# After each operation, exactly the options its help lists.
for operation in $operations; do
  # shellcheck disable=SC2046  # one word a name
  expect_same "candidates for 'brenlo $operation -'" "$(words_line $(options_of "$operation"))" \
    "$(candidates brenlo "$operation" -)"
done

# words typed (the last one being completed) | the candidates
while IFS='|' read -r typed expected; do
  read -ra words <<<"$typed"
  [[ $typed == *' ' ]] && words+=('')
  expect_same "candidates for '$typed'" "$expected" "$(candidates "${words[@]}")"
done <<'CASES'
brenlo re|renumber
brenlo delete-|delete-empty delete-numbers
brenlo --ver|--version
brenlo renumber --st|--start --step --strict
brenlo renumber --jobs 2 --st|--start --step --strict
brenlo comment --st|
brenlo check --o|
brenlo check --in|
brenlo renumber --control h|haas haas-lathe
brenlo check --control |auto fanuc fanuc-lathe generic haas haas-lathe
brenlo upper --encoding utf-16|utf-16be utf-16le
brenlo renumber --start |
brenlo comment --comment |
brenlo renumber -o |a.nc b.nc notes.txt
brenlo renumber --output a|a.nc
brenlo upper |a.nc b.nc notes.txt
brenlo upper -i a.nc n|notes.txt
CASES
