// Sizing the growable outputs of the line transforms in one scan.
//
// The operations that add characters per line (AddComment, AddSkipChar)
// reserve their output once, from the input's length and an upper bound on
// its line count, so that appending never reallocates. This header measures
// both in the same pass that finds the NUL.
#ifndef BRENLO_TRANSFORMS_TEXT_SHAPE_H_
#define BRENLO_TRANSFORMS_TEXT_SHAPE_H_

#include <cstddef>

#include "engine/TextEdit.h"

namespace brenlo::transforms {

struct TextShape {
  std::size_t length = 0;  // characters before the NUL
  std::size_t lines = 0;   // at least the number of lines; 0 for an empty text
};

// REQUIRES: text is not null and NUL-terminated.
// Counts every '\n', and also every '\r' when `crEndsLine`, as a line end.
// Each line but the last ends in at least one counted character, so
// ends + 1 bounds the line count (a "\r\n" counted twice only over-reserves).
inline TextShape MeasureText(const WCHAR* text, bool crEndsLine) {
  const WCHAR* p = text;
  std::size_t ends = 0;
  if (crEndsLine) {
    for (WCHAR c; (c = *p) != 0; ++p) ends += (c == u'\n') | (c == u'\r');
  } else {
    for (WCHAR c; (c = *p) != 0; ++p) ends += c == u'\n';
  }
  TextShape shape;
  shape.length = static_cast<std::size_t>(p - text);
  shape.lines = shape.length == 0 ? 0 : ends + 1;
  return shape;
}

}  // namespace brenlo::transforms

#endif  // BRENLO_TRANSFORMS_TEXT_SHAPE_H_
