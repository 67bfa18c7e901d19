// SetResultLengthNoted: every operation notes the length of the text it
// sends, on one thread and in chunks, with either reading; off, nothing is
// noted.

#include <gtest/gtest.h>

#include <string>

#include "engine/TextEdit.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

using Operation = int (CTextEdit::*)(const WCHAR*);

struct OperationCase {
  const char* name;
  Operation op;
};

const OperationCase kOperations[] = {
    {"AddLineNo", &CTextEdit::AddLineNo},
    {"ResetLineNo", &CTextEdit::ResetLineNo},
    {"DeleteLineNo", &CTextEdit::DeleteLineNo},
    {"AddSpaceChar", &CTextEdit::AddSpaceChar},
    {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT},
    {"NormalMode", &CTextEdit::NormalMode},
    {"CompactMode", &CTextEdit::CompactMode},
    {"AddComment", &CTextEdit::AddComment},
    {"DeleteComment", &CTextEdit::DeleteComment},
    {"AddSkipChar", &CTextEdit::AddSkipChar},
    {"DeleteSkipChar", &CTextEdit::DeleteSkipChar},
    {"DeleteEmptyLine", &CTextEdit::DeleteEmptyLine},
    {"MakeUpperChar", &CTextEdit::MakeUpperChar},
    {"MakeLowerChar", &CTextEdit::MakeLowerChar},
};

// A short program, and one long enough (over 256 Ki characters) that the
// operations that cut a large text into chunks do so.
Text Program(int lines) {
  std::string s = "%\nO1000 (PART)\n";
  for (int i = 1; i <= lines; ++i) {
    s += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i % 89) + ". (CUT)";
    if (i % 7 == 0) s += " GOTO " + std::to_string((i / 2) * 10);
    s += i % 3 == 0 ? "\r\n" : "\n";
    if (i % 11 == 0) s += "\n";
  }
  return T(s + "M30\n%\n");
}

TEST(ResultLengthTest, EveryOperationNotesTheLengthOfWhatItSends) {
  const Text texts[] = {Program(20), Program(12000)};
  for (const bool aware : {false, true}) {
    for (const Text& text : texts) {
      for (const OperationCase& c : kOperations) {
        for (const bool noted : {true, false}) {
          SCOPED_TRACE(std::string(c.name) + (aware ? ", program-aware" : ", literal") + ", " +
                       std::to_string(text.size()) + " characters" + (noted ? "" : ", not noted"));
          RecordingHost host;
          CTextEdit edit;
          edit.SetHWnd(host.hwnd());
          edit.SetGotoKeyWord(T("GOTO").c_str());
          edit.SetSkipChar(T("/").c_str());
          edit.SetCodeLienCount(100000000);  // no progress ticks
          edit.SetProgramAware(aware);
          edit.SetWorkerOnCaller(true);
          edit.SetResultLengthNoted(noted);
          ASSERT_EQ((edit.*c.op)(text.c_str()), 0);
          ASSERT_TRUE(host.PumpUntilResult());
          EXPECT_EQ(edit.ResultLength(), noted ? host.result().size() : 0u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace brenlo::test
