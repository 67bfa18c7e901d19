#!/usr/bin/env bash
# Makes the bash completion of brenlo from the program itself, so that it
# offers exactly what the program accepts:
#   * the operations: the rows of the Operations section of `brenlo --help`;
#   * before an operation: the options of its Other section (--help, ...);
#   * after an operation: the options that `brenlo OPERATION --help` lists;
#   * after an option that takes a value: the values the program names when
#     given a wrong one ("x not in {a,b}"), files for a PATH, else nothing.
# The help is read by help_records.awk, as for the man page.
#
#   make_completion.sh PROGRAM OUTPUT
#
# OUTPUT is replaced only once it is complete.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PROGRAM OUTPUT" >&2
  exit 2
fi
program=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$program")

records() {  # HELP-ARGS...
  "$program" "$@" | awk -f "$here/help_records.awk"
}

# The terms of the rows of one section of the records on stdin (of every
# section when SECTION is empty), one a line.
row_terms() {  # SECTION
  awk -F '\t' -v want="$1" '
    BEGIN { in_section = want == "" }
    $1 == "section" && want != "" { in_section = $2 == want }
    $1 == "item" && in_section { print $2 }'
}

# The option terms on stdin as NAMES<TAB>VALUE, the names separated by
# spaces and VALUE empty for a flag: "-j, --jobs N" gives "-j --jobs<TAB>N".
option_rows() {
  awk '
    /^-/ {
      names = ""
      value = ""
      for (i = 1; i <= NF; i++) {
        w = $i
        sub(/,$/, "", w)
        if (w ~ /^-/) names = names (names == "" ? "" : " ") w
        else value = w
      }
      print names "\t" value
    }'
}

# The values the program names for an option given a wrong one, or nothing.
offered_values() {  # OPERATION OPTION
  local message
  message=$("$program" "$1" "$2" '?' </dev/null 2>&1 >/dev/null || true)
  if [[ $message =~ not\ in\ \{([^}]*)\} ]]; then
    printf '%s\n' "${BASH_REMATCH[1]//,/ }"
  fi
}

mapfile -t operations < <(records --help | row_terms Operations)
if [ ${#operations[@]} -eq 0 ]; then
  echo "$0: $program --help lists no operations (no rows under 'Operations:')" >&2
  exit 1
fi
# What may stand before an operation: the options of the Other section.
first_words=()
while IFS=$'\t' read -r names _; do
  read -ra words <<<"$names"
  first_words+=("${words[@]}")
done < <(records --help | row_terms Other | option_rows)

declare -A option_value=()   # option name -> its value's name (TEXT, PATH, ...)
declare -A value_words=()    # option name -> the values it accepts
operation_cases=""
for operation in "${operations[@]}"; do
  names_of_operation=()
  while IFS=$'\t' read -r names value; do
    read -ra words <<<"$names"
    names_of_operation+=("${words[@]}")
    [ -n "$value" ] || continue
    for word in "${words[@]}"; do
      option_value[$word]=$value
      if [ "$value" != PATH ] && [ -z "${value_words[$word]+set}" ]; then
        value_words[$word]=$(offered_values "$operation" "$word")
      fi
    done
  done < <(records "$operation" --help | row_terms "" | option_rows)
  operation_cases+="    $operation) echo '${names_of_operation[*]}' ;;"$'\n'
done

path_options=""
text_options=""
value_cases=""
for word in $(printf '%s\n' "${!option_value[@]}" | sort); do
  if [ "${option_value[$word]}" = PATH ]; then
    path_options+=" $word"
  elif [ -n "${value_words[$word]}" ]; then
    value_cases+="    $word) echo '${value_words[$word]}' ;;"$'\n'
  else
    text_options+=" $word"
  fi
done

cat >"$output.tmp" <<EOF
# bash completion for $name, made by make_completion.sh from what
# \`$name --help\` and \`$name OPERATION --help\` list: edit those, not this.

_${name}_operation_options() {
  case \$1 in
${operation_cases}  esac
}

_${name}_option_values() {
  case \$1 in
${value_cases}  esac
}

_${name}() {
  local cur=\${COMP_WORDS[COMP_CWORD]}
  local prev=\${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if [ "\$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=(\$(compgen -W '${operations[*]} ${first_words[*]}' -- "\$cur"))
    return
  fi
  case " ${path_options# } " in
    *" \$prev "*)
      compopt -o filenames 2>/dev/null || true
      mapfile -t COMPREPLY < <(compgen -f -- "\$cur")
      return
      ;;
  esac
  local values
  values=\$(_${name}_option_values "\$prev")
  if [ -n "\$values" ]; then
    COMPREPLY=(\$(compgen -W "\$values" -- "\$cur"))
    return
  fi
  case " ${text_options# } " in
    *" \$prev "*) return ;;  # a number or a text: nothing to offer
  esac
  if [[ \$cur == -* ]]; then
    COMPREPLY=(\$(compgen -W "\$(_${name}_operation_options "\${COMP_WORDS[1]}")" -- "\$cur"))
  else
    compopt -o filenames 2>/dev/null || true
    mapfile -t COMPREPLY < <(compgen -f -- "\$cur")
  fi
}

complete -F _${name} ${name}
EOF
mv "$output.tmp" "$output"
