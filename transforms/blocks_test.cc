// With a cancel flag set the character scans run block by block
// (engine/cancel.h), each block after the first beginning with a '\n'. Each of these operations treats
// the lines of a text one by one, so on a text of one line repeated past
// several blocks it must give that line's own result repeated, ticks
// included: whatever the line ends with (a number run, blanks, an unclosed
// comment, a CR), a block boundary before its '\n' changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/TextEdit.h"
#include "engine/cancel.h"
#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

struct BlockCase {
  const char* name;
  Operation op;
  bool worker;
};

const BlockCase kOperationsInBlocks[] = {
    {"AddSpaceChar", &CTextEdit::AddSpaceChar, true},    {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT, false},
    {"NormalMode", &CTextEdit::NormalMode, true},        {"CompactMode", &CTextEdit::CompactMode, true},
    {"DeleteComment", &CTextEdit::DeleteComment, false}, {"DeleteSkipChar", &CTextEdit::DeleteSkipChar, false},
    {"MakeUpperChar", &CTextEdit::MakeUpperChar, false}, {"MakeLowerChar", &CTextEdit::MakeLowerChar, false},
};

// What stands before the '\n' at which a block ends.
const char* const kLines[] = {
    "G01 X1.5Y-2\n",                    // a number run
    "  A  B \t \n",                     // blanks, letters on one side only
    "N10 G1 X5 (UNCLOSED COMMENT 7\n",  // a comment that the line end closes
    "N10 /X1 (A) Y2.(B)\r\n",           // a CR, closed comments, a skip mark
    "x1y2 ; z3\n",                      // lower case, another comment style's character
};

struct Result {
  Text text;
  int ticks;
};

Result RunOperation(const BlockCase& c, bool aware, const Text& input) {
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  // Only a host's flag cuts the scans into blocks; it stays false.
  const std::atomic<bool> cancel{false};
  edit.SetCancelFlag(&cancel);
  edit.SetSkipChar(T("/").c_str());
  edit.SetProgramAware(aware);
  const Text text = c.worker ? RunToResult(edit, host, c.op, input) : RunSynchronous(edit, host, c.op, input);
  return {text, host.Count(WM_TEXTEDIT_PROGRESS)};
}

class BlocksTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlocksTest, ALineRepeatedPastSeveralBlocksGivesItsOwnResultRepeated) {
  const BlockCase& c = GetParam();
#if defined(_WIN32)
  // The blocks are the same code on every platform; a posted tick per token
  // of these texts would take Wine a minute.
  if (std::string(c.name) == "NormalMode") GTEST_SKIP() << "NormalMode's blocks are tested on Linux";
#endif
  for (const char* line : kLines) {
    for (const bool aware : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (aware ? ", program-aware" : "") + " on " + Show(T(line)));
      const Text one = T(line);
      const std::size_t copies = 3 * kCancelBlockChars / one.size() + 7;
      Text text;
      for (std::size_t i = 0; i < copies; ++i) text += one;

      const Result single = RunOperation(c, aware, one);
      const Result whole = RunOperation(c, aware, text);
      Text expected;
      for (std::size_t i = 0; i < copies; ++i) expected += single.text;
      ASSERT_EQ(whole.text.size(), expected.size());
      EXPECT_TRUE(whole.text == expected)
          << "first difference at "
          << std::to_string(std::mismatch(whole.text.begin(), whole.text.end(), expected.begin()).first -
                            whole.text.begin());
      EXPECT_EQ(whole.ticks, single.ticks * static_cast<int>(copies));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CharacterScans, BlocksTest, ::testing::ValuesIn(kOperationsInBlocks),
                         [](const ::testing::TestParamInfo<BlockCase>& param) { return param.param.name; });

}  // namespace
}  // namespace brenlo::test
