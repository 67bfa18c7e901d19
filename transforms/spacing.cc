// InternalAddSpaceChar: the spacing rule with the space, into the caller's
// buffer. It reads no field of the object and sends nothing.

#include "transforms/spacing.h"

int CTextEdit::InternalAddSpaceChar(const WCHAR* src, WCHAR* dst) {
  if (src == nullptr || dst == nullptr) return -1;
  brenlo::transforms::ApplySpacingRuleQuietly(src, dst, WCHAR(' '));
  return 0;
}
