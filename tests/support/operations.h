// The table of every whole-text operation, for tests that check what all
// of them share.
#ifndef BRENLO_TESTS_SUPPORT_OPERATIONS_H_
#define BRENLO_TESTS_SUPPORT_OPERATIONS_H_

#include "engine/TextEdit.h"

namespace brenlo::test {

using Operation = int (CTextEdit::*)(const WCHAR*);

struct OperationCase {
  const char* name;
  Operation op;
  bool worker;      // runs on a thread of its own
  bool storesText;  // sets m_pText
};

inline const OperationCase kOperations[] = {
    {"AddLineNo", &CTextEdit::AddLineNo, true, true},
    {"ResetLineNo", &CTextEdit::ResetLineNo, true, true},
    {"DeleteLineNo", &CTextEdit::DeleteLineNo, true, true},
    {"AddSpaceChar", &CTextEdit::AddSpaceChar, true, true},
    {"NormalMode", &CTextEdit::NormalMode, true, true},
    {"CompactMode", &CTextEdit::CompactMode, true, true},
    {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT, false, true},
    {"AddComment", &CTextEdit::AddComment, false, true},
    {"DeleteComment", &CTextEdit::DeleteComment, false, true},
    {"AddSkipChar", &CTextEdit::AddSkipChar, false, true},
    {"DeleteSkipChar", &CTextEdit::DeleteSkipChar, false, true},
    {"DeleteEmptyLine", &CTextEdit::DeleteEmptyLine, false, true},
    {"MakeUpperChar", &CTextEdit::MakeUpperChar, false, false},
    {"MakeLowerChar", &CTextEdit::MakeLowerChar, false, false},
};

}  // namespace brenlo::test

#endif  // BRENLO_TESTS_SUPPORT_OPERATIONS_H_
