#!/usr/bin/env bash
# The installed man page says what `brenlo --help` says: rendered by groff
# without a warning, it holds every line of the help (whitespace aside, the
# "Usage: " and "Exit status: " lead-ins dropped, and the headings without
# their colons, in any case, since a page's sections are in capitals), the
# examples line for line, and the version the program reports.
#
#   man_page.sh PREFIX
source "$(dirname "$0")/testlib.sh"

prefix=$1
page=$prefix/share/man/man1/brenlo.1
brenlo=$prefix/bin/brenlo
[ -f "$page" ] || fail "$page is not installed"

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
# ASCII output, no hyphenation, no overstriking: plain text to compare.
rendered=$(groff -man -Tascii -ww -rHY=0 -P-c -P-b -P-u "$page" 2>"$warnings") || fail "groff could not render $page"
expect_same "groff's warnings on $page" "" "$(cat "$warnings")"

squeeze() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
page_text=" $(squeeze <<<"$rendered") "

missing=""
while IFS= read -r line; do
  if [[ $line =~ ^([^ ][^:]*):$ ]]; then
    line=${BASH_REMATCH[1]}
    shopt -s nocasematch
  fi
  line=$(sed 's/^Usage: //; s/^Exit status: //' <<<"$line" | squeeze)
  if [ -n "$line" ] && [[ $page_text != *" $line "* ]]; then
    missing+="$line"$'\n'
  fi
  shopt -u nocasematch
done < <("$brenlo" --help)
expect_same "lines of brenlo --help that the man page lacks" "" "${missing%$'\n'}"

# The examples keep their layout: each stands on a line of its own, as in
# the help.
examples=$("$brenlo" --help | sed -n '/^Examples:$/,/^$/{/^  /s/^  //p}')
[ -n "$examples" ] || fail "brenlo --help has no Examples section to compare"
page_examples=$(sed -n '/^EXAMPLES$/,/^[A-Z]/{/^ /p}' <<<"$rendered" | sed 's/^ \{11\}//')
expect_same "EXAMPLES of the man page" "$examples" "$page_examples"

version=$("$brenlo" --version)
[[ $(tail -n 1 <<<"$rendered") == "$version "* ]] || fail "the page's footer does not name '$version': $(tail -n 1 <<<"$rendered")"
echo "ok: the page's footer names $version"
