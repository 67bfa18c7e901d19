// Walking a NUL-terminated text line by line, as both line-number workers
// do: a line ends before its '\n' or at the NUL; a '\n' directly before the
// NUL ends the last line; an empty text has no line.
#ifndef BRENLO_LINENO_TEXT_SHAPE_H_
#define BRENLO_LINENO_TEXT_SHAPE_H_

#include <cstddef>

#include "engine/TextEdit.h"
#include "transforms/line_scan.h"

namespace brenlo::lineno {

struct TextShape {
  std::size_t length = 0;  // characters before the NUL
  std::size_t lines = 0;
};

// Length and line count in one scan. Four characters a round, to spend
// fewer loop steps per character; each is tested for the NUL before the
// next one is read, so nothing past the NUL is ever touched.
inline TextShape MeasureText(const WCHAR* text) {
  TextShape shape;
  const WCHAR* p = text;
  std::size_t newlines = 0;
  for (;; p += 4) {
    if (p[0] == 0) break;
    newlines += p[0] == u'\n';
    if (p[1] == 0) {
      p += 1;
      break;
    }
    newlines += p[1] == u'\n';
    if (p[2] == 0) {
      p += 2;
      break;
    }
    newlines += p[2] == u'\n';
    if (p[3] == 0) {
      p += 3;
      break;
    }
    newlines += p[3] == u'\n';
  }
  shape.length = static_cast<std::size_t>(p - text);
  shape.lines = newlines + (shape.length != 0 && p[-1] != u'\n' ? 1 : 0);
  return shape;
}

// The line's end: its '\n', or the text's NUL.
inline const WCHAR* FindLineEnd(const WCHAR* line) {
  while (*line != 0 && *line != u'\n') ++line;
  return line;
}

// The same, for a text whose NUL is known to stand at `textEnd`: the scan
// goes four characters a step and reads nothing at or past `textEnd`.
// REQUIRES: line <= textEnd.
inline const WCHAR* FindLineEnd(const WCHAR* line, const WCHAR* textEnd) {
  return transforms::FindChar(line, textEnd, u'\n');
}

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_TEXT_SHAPE_H_
