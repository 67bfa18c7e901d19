# Reads the text of `brenlo --help` (or `brenlo OPERATION --help`) and writes
# it as records, one a line, fields separated by a tab, so that the man page
# and the bash completion are both made from the text users see and cannot
# drift from it. The one reader of that layout:
#
#   usage<TAB>TEXT           the "Usage: TEXT" line
#   section<TAB>TITLE        a heading line "TITLE:" at the left margin
#   para<TAB>TEXT            a paragraph at the left margin, its lines joined
#   item<TAB>TERM<TAB>TEXT   a row "  TERM  TEXT" (an operation or an option),
#                            its continuation lines joined to TEXT
#   pre<TAB>LINE             a line of an Example(s) section, as it stands
#                            less its two-space indent
#
# A row starts two spaces in; TERM ends at the first run of two or more
# spaces, or at the line end when the text starts on the next line, which is
# indented further. Tabs do not occur in the help.

function flush_para() {
  if (para != "") print "para\t" para
  para = ""
}

function flush_item() {
  if (term != "") print "item\t" term "\t" text
  term = ""
  text = ""
}

function flush() {
  flush_para()
  flush_item()
}

function append(joined, more) { return joined == "" ? more : joined " " more }

BEGIN {
  para = ""
  term = ""
  text = ""
  in_examples = 0
}

{ sub(/\r$/, "") }

NR == 1 && /^Usage: / {
  print "usage\t" substr($0, 8)
  next
}

/^[ ]*$/ {
  flush()
  next
}

# A heading: text at the margin that ends with its only colon.
para == "" && /^[^ ][^:]*:$/ {
  flush()
  title = substr($0, 1, length($0) - 1)
  print "section\t" title
  in_examples = title ~ /^Examples?$/
  next
}

/^[^ ]/ {
  flush_item()
  para = append(para, $0)
  next
}

in_examples {
  flush()
  print "pre\t" substr($0, 3)
  next
}

# A new row: two spaces, then the term.
/^  [^ ]/ {
  flush()
  line = substr($0, 3)
  if (match(line, /   */)) {
    term = substr(line, 1, RSTART - 1)
    text = substr(line, RSTART + RLENGTH)
  } else {
    term = line
    text = ""
  }
  next
}

# Indented further: the text of the current row goes on.
{
  line = $0
  sub(/^ +/, "", line)
  if (term != "")
    text = append(text, line)
  else
    para = append(para, line)
}

END { flush() }
