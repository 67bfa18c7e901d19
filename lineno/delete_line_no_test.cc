// DeleteLineNo: whole runs against a recording host.

#include <gtest/gtest.h>

#include <utility>

#include "engine/TextEdit.h"
#include "lineno/lineno_testing.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

TEST(DeleteLineNoTest, WorkedExample) {
  // Only N40 is named by a jump, so it alone keeps its number. An address without digits loses
  // just the address: N G04 keeps its space, because spaces are dropped only after digits.
  const std::pair<const char*, const char*> rows[] = {
      {"%", "%"},
      {"N10 G00 X0", "G00 X0"},
      {"N20 GOTO 40", "GOTO 40"},
      {"N30 G01 X10", "G01 X10"},
      {"N40 M00", "N40 M00"},
      {"50 M05", "M05"},
      {"N G04", " G04"},
      {"(N60)", "(N60)"},
      {"M30", "M30"},
  };
  Text input, expected;
  for (const auto& [in, out] : rows) {
    // The row lengths fix the map position checked at the end: the first line with its newline
    // takes 2 characters and the second 11, so the third begins at 13. Its 11 characters end at
    // 24, just past the digits of GOTO 40.
    input += T(in) + T("\n");
    expected += T(out) + T("\n");
  }
  const Text copy = input;
  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  const RunResult run = RunOn(edit, &CTextEdit::DeleteLineNo, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Show(run.text), Show(expected));
  EXPECT_EQ(run.trace, TraceWithTicks(3));  // before lines 2, 5 and 8
  EXPECT_TRUE(run.allWParam3);
  // The worker reads the host's text in place and the jump map keeps mutable pointers into it, so
  // the text is compared with a copy taken before the run.
  EXPECT_EQ(input, copy);
  // The jump map holds the program's targets afterwards; the line map is
  // not used.
  EXPECT_EQ(edit.FindGotoMapPos(40), (std::vector<WCHAR*>{const_cast<WCHAR*>(input.c_str()) + 24}));
  EXPECT_TRUE(edit.m_LineMapTable.empty());
}

TEST(DeleteLineNoTest, LineStartRules) {
  struct Case {
    const char* address;
    const char* input;
    const char* output;
  };
  // Only spaces after the digits go with the word; a tab or a carriage return stays. The word must
  // stand at the very start of the line, so a leading blank, a bracket or a slash (block-skip
  // numbering is not switched on here) leaves the line whole.
  const Case cases[] = {
      {"N", "N10G01", "G01"},
      {"N", "N10   G01", "G01"},
      {"N", "N10\tG01", "\tG01"},
      {"N", "N10", ""},
      {"N", "N", ""},
      {"N", "N G01", " G01"},
      {"N", "n10 G01", "n10 G01"},
      {"N", "NX10 G01", "NX10 G01"},
      {"N", "10 G01", "G01"},
      {"N", "N10 G01\r", "G01\r"},
      {"N", " N10 X", " N10 X"},
      {"N", "\tN10 X", "\tN10 X"},
      {"N", "/N10 X", "/N10 X"},
      {"N", "(N10 X)", "(N10 X)"},
      {"N", "\r", "\r"},
      {"N", "", ""},
      {"AB", "AB12 X", "X"},
      {"AB", "ABC12 X", "ABC12 X"},
      {"AB", "A12 X", "A12 X"},
      {"ÄB", "ÄB12 X", "X"},
      {"N1", "N110 X", "N110 X"},  // an address with a non-letter never matches
      {"", "N10 G01", "N10 G01"},
      {"", "10 G01", "G01"},
  };
  for (const Case& c : cases) {
    // A line can end at a newline or at the text's NUL, and each row is run with both. For the
    // empty input this means one empty line and then no line at all.
    for (const char* ending : {"\n", ""}) {
      const Text input = T(c.input) + T(ending);
      SCOPED_TRACE(Show(input));
      CTextEdit edit;
      edit.SetGotoKeyWord(T("GOTO").c_str());  // an empty keyword would make every number a target
      edit.SetLineNoAddress(T(c.address).c_str());
      // Many rows begin with one of these characters. The copying pass builds its line-start
      // syntax with an empty filter, so setting them must change no output.
      edit.SetLineNoFilterChar(T("N/(\t ").c_str());  // plays no part here
      EXPECT_EQ(Show(StripNumbers(edit, input)), Show(T(c.output) + T(ending)));
    }
  }
}

TEST(DeleteLineNoTest, JumpTargetsKeepTheirWords) {
  struct Case {
    const char* what;
    Text input;
    Text output;
  };
  // Numbers are compared by value, so GOTO 10 protects N010 and a bare 10 alike, while the kept
  // word is copied as it was written. The first row needs the whole text searched for jumps before
  // any line is copied, since the jump stands below its target.
  const Case cases[] = {
      {"jump below its target", Lines({"N10 X", "N20 Y", "N30 GOTO 10"}), Lines({"N10 X", "Y", "GOTO 10"})},
      {"jump inside a comment", Lines({"N10 X", "(GOTO 10)"}), Lines({"N10 X", "(GOTO 10)"})},
      {"zero-padded word", Lines({"N010 X", "N011 Y", "GOTO 10"}), Lines({"N010 X", "Y", "GOTO 10"})},
      {"digits without address", Lines({"10 X", "20 Y", "GOTO 10"}), Lines({"10 X", "Y", "GOTO 10"})},
      {"spaces kept byte for byte", Lines({"N40  M00", "GOTO 40"}), Lines({"N40  M00", "GOTO 40"})},
      {"carriage return", T("N40 M00\r\nN41 M01\r\nGOTO 40\r\n"), T("N40 M00\r\nM01\r\nGOTO 40\r\n")},
      {"missing target", Lines({"N10 X", "GOTO 99"}), Lines({"X", "GOTO 99"})},
      {"first keyword only", Lines({"N10 X", "GOTO A GOTO 10"}), Lines({"X", "GOTO A GOTO 10"})},
      {"empty lines stay", Lines({"N10 G01", "", "N20 G02"}), Lines({"G01", "", "G02"})},
      {"last line without newline", T("N10 A\nN20 B"), T("A\nB")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTextEdit edit;
    edit.SetGotoKeyWord(T("GOTO").c_str());
    EXPECT_EQ(Show(StripNumbers(edit, c.input)), Show(c.output));
  }
}

// Targets left in the jump map by an earlier run protect their numbers too,
// until the host empties the tables.
TEST(DeleteLineNoTest, EarlierTargetsProtectUntilTheTablesAreEmptied) {
  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  const Text first = Lines({"GOTO 40"});
  const Text second = Lines({"N40 X", "N50 Y"});
  EXPECT_EQ(Show(StripNumbers(edit, first)), Show(first));
  // Neither line of this text holds a jump; N40 stays because the first run left 40 as a key in
  // the jump map, and 50 was never entered.
  EXPECT_EQ(Show(StripNumbers(edit, second)), Show(Lines({"N40 X", "Y"})));
  edit.InitMapTables();
  EXPECT_EQ(Show(StripNumbers(edit, second)), Show(Lines({"X", "Y"})));
}

TEST(DeleteLineNoTest, ProgressTicks) {
  struct Case {
    int expectedLines;  // m_nCodeLienCount
    int lines;
    int ticks;
  };
  const Case cases[] = {
      {100, 0, 0},  {100, 1, 0},  {100, 2, 1}, {100, 10, 3},  // before lines 2, 5, 8
      {250, 10, 2}, {250, 11, 3}, {99, 4, 2},  {-250, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.expectedLines << ", " << c.lines << " lines");
    Text input, expected;
    for (int i = 0; i < c.lines; ++i) {
      // Each line jumps to 2 and is numbered 1, so every line gives the first pass a target and
      // still loses its own number in the second.
      input += T("N1 GOTO 2\n");
      expected += T("GOTO 2\n");
    }
    CTextEdit edit;
    edit.SetGotoKeyWord(T("GOTO").c_str());
    edit.SetCodeLienCount(c.expectedLines);
    const RunResult run = RunOn(edit, &CTextEdit::DeleteLineNo, input);
    EXPECT_EQ(run.trace, TraceWithTicks(c.ticks));  // the first pass sends none
    EXPECT_EQ(run.text, expected);
  }
}

TEST(DeleteLineNoTest, NullTextStartsNothing) {
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  // The window is set beforehand, so a message sent by mistake would reach the host and show in
  // the pump count or the trace.
  EXPECT_EQ(edit.DeleteLineNo(nullptr), -1);
  EXPECT_EQ(edit.m_pText, nullptr);
  EXPECT_EQ(host.PumpPending(0), 0);
  EXPECT_EQ(host.Trace(), "");
}

}  // namespace
}  // namespace brenlo::test
