// Walking a NUL-terminated text line by line, as both line-number workers
// do: a line ends before its '\n' or at the NUL; a '\n' directly before the
// NUL ends the last line; an empty text has no line.
#ifndef BRENLO_LINENO_TEXT_SHAPE_H_
#define BRENLO_LINENO_TEXT_SHAPE_H_

#include <cstddef>

#include "engine/TextEdit.h"

namespace brenlo::lineno {

struct TextShape {
  std::size_t length = 0;  // characters before the NUL
  std::size_t lines = 0;
};

// Length and line count in one scan.
inline TextShape MeasureText(const WCHAR* text) {
  TextShape shape;
  const WCHAR* p = text;
  std::size_t newlines = 0;
  for (; *p != 0; ++p) newlines += *p == u'\n';
  shape.length = static_cast<std::size_t>(p - text);
  shape.lines = newlines + (shape.length != 0 && p[-1] != u'\n' ? 1 : 0);
  return shape;
}

// The line's end: its '\n', or the text's NUL.
inline const WCHAR* FindLineEnd(const WCHAR* line) {
  while (*line != 0 && *line != u'\n') ++line;
  return line;
}

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_TEXT_SHAPE_H_
