# Renders the records of help_records.awk (the text of `brenlo --help`) as
# the man page brenlo(1), in the man macros:
#
#   usage                   SYNOPSIS
#   paragraphs before the first heading   DESCRIPTION
#   section Operations      OPERATIONS, one tagged paragraph a row
#   the other sections      OPTIONS, a subsection each, one tagged paragraph
#                           a row (option names bold, their values italic)
#   para "Exit status: ..." EXIT STATUS
#   section Example(s)      EXAMPLES, kept line for line as the help has it
#
# Variables (awk -v): program (the command's name), version (what
# `PROGRAM --version` prints), summary (the NAME line's description).

# Text as roff reads it literally: backslashes and hyphens escaped, a
# leading period or apostrophe kept from being read as a request.
function roff(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.']/) s = "\\&" s
  return s
}

# An option row's term: "-j, --jobs N" as bold names and an italic value.
function option_term(term, words, n, i, out, w) {
  n = split(term, words, " ")
  out = ""
  for (i = 1; i <= n; i++) {
    w = words[i]
    if (w ~ /^-/)
      w = "\\fB" roff(w) "\\fR"
    else
      w = "\\fI" roff(w) "\\fR"
    out = out (i > 1 ? " " : "") w
  }
  return out
}

function end_pre() {
  if (in_pre) print ".fi\n.RE"
  in_pre = 0
}

BEGIN {
  FS = "\t"
  print ".TH " toupper(program) " 1 \"\" \"" roff(version) "\" \"User Commands\""
  print ".SH NAME"
  print roff(program) " \\- " roff(summary)
  in_description = 0
  options_started = 0
  in_pre = 0
}

$1 == "usage" {
  rest = $2
  sub("^" program " *", "", rest)
  print ".SH SYNOPSIS"
  print ".B " roff(program)
  print roff(rest)
  next
}

$1 == "para" {
  end_pre()
  if (!in_description && !options_started && section == "") {
    print ".SH DESCRIPTION"
    in_description = 1
  } else if ($2 ~ /^Exit status: /) {
    print ".SH \"EXIT STATUS\""
    sub(/^Exit status: /, "", $2)
    $2 = toupper(substr($2, 1, 1)) substr($2, 2)
  } else {
    print ".PP"
  }
  print roff($2)
  next
}

$1 == "section" {
  end_pre()
  section = $2
  if (section == "Operations") {
    print ".SH OPERATIONS"
  } else if (section ~ /^Examples?$/) {
    print ".SH EXAMPLES"
  } else {
    if (!options_started) print ".SH OPTIONS"
    options_started = 1
    print ".SS \"" roff(section) "\""
  }
  next
}

$1 == "item" {
  print ".TP"
  if ($2 ~ /^-/)
    print option_term($2)
  else
    print "\\fB" roff($2) "\\fR"
  print roff($3)
  next
}

$1 == "pre" {
  if (!in_pre) print ".RS 4\n.nf"
  in_pre = 1
  print roff($2)
  next
}

END { end_pre() }
