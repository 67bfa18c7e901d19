// AddLineNo and ResetLineNo: whole runs against a recording host.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/lineno_testing.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

constexpr int kNone = -1;

TEST(AddLineNoTest, WorkedExample) {
  const std::pair<const char*, const char*> rows[] = {
      {"%", "%"},
      {"N5 G00 X0", "N0010 G00 X0"},
      {"N7 G01 X10", "N0020 G01 X10"},
      {"GOTO 30", "N0030 GOTO 50  "},
      {"G01 X20", "N0040 G01 X20"},
      {"N30 M00", "N0050 M00"},
      {"N40 GOTO 5", "N0060 GOTO 10"},
      {"(END)", "(END)"},
      {"M30", "N0070 M30"},
  };
  Text input, expected;
  for (const auto& [in, out] : rows) {
    input += T(in) + T("\n");
    expected += T(out) + T("\n");
  }
  CTextEdit edit;
  UseExampleSettings(edit);
  const RunResult run = RunOn(edit, &CTextEdit::AddLineNo, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Show(run.text), Show(expected));
  EXPECT_EQ(run.trace, TraceWithTicks(3));  // after lines 2, 5 and 8
  EXPECT_TRUE(run.allWParam3);
  EXPECT_EQ(edit.m_LineMapTable, (std::unordered_map<int, int>{{5, 10}, {7, 20}, {30, 50}, {40, 60}}));
}

TEST(AddLineNoTest, LineStartRules) {
  struct Case {
    const char* address;
    const char* input;
    const char* output;
    int oldNo;  // the line map entry made, to the new number 10; kNone: none
  };
  const Case cases[] = {
      // An old word is replaced; the spaces after its digits go, a tab stays.
      {"N", "N10G01", "N0010 G01", 10},
      {"N", "N10   G01", "N0010 G01", 10},
      {"N", "N10\tG01", "N0010 \tG01", 10},
      {"N", "N10", "N0010 ", 10},
      {"N", "N007 X", "N0010 X", 7},
      {"N", "10 G01", "N0010 G01", 10},
      // The address without digits goes; what follows it stays.
      {"N", "N G01", "N0010  G01", kNone},
      {"N", "N", "N0010 ", kNone},
      // Letter runs that are not the address are kept (case counts).
      {"N", "n10 G01", "N0010 n10 G01", kNone},
      {"N", "NX10", "N0010 NX10", kNone},
      {"AB", "AB5 X", "AB0010 X", 5},
      {"AB", "A5 X", "AB0010 A5 X", kNone},
      {"AB", "ABC5 X", "AB0010 ABC5 X", kNone},
      {"ÄB", "ÄB5 X", "ÄB0010 X", 5},
      {"N", "Ä10", "N0010 Ä10", kNone},
      // An address holding a non-letter never matches a letter run.
      {"N1", "N110 X", "N10010 N110 X", kNone},
      // An empty address: only digits are a word, and prefixes carry no letters.
      {"", "N10 G01", "0010 N10 G01", kNone},
      {"", "10 G01", "0010 G01", 10},
      // Anything else keeps the whole line.
      {"N", " N10 X", "N0010  N10 X", kNone},
      {"N", "\tX", "N0010 \tX", kNone},
      {"N", "/N10 X", "N0010 /N10 X", kNone},
      // Filtered lines use no number.
      {"N", "%", "%", kNone},
      {"N", "(N10)", "(N10)", kNone},
      // Empty lines and lone carriage returns are numbered.
      {"N", "", "N0010 ", kNone},
      {"N", "\r", "N0010 \r", kNone},
      {"N", "N10 X\r", "N0010 X\r", 10},
  };
  for (const Case& c : cases) {
    for (const char* ending : {"\n", ""}) {
      const Text input = T(c.input) + T(ending);
      if (input.empty()) continue;  // an empty text has no line
      SCOPED_TRACE(Show(input));
      CTextEdit edit;
      UseExampleSettings(edit);
      edit.SetLineNoAddress(T(c.address).c_str());
      EXPECT_EQ(Show(Renumber(edit, input)), Show(T(c.output) + T(ending)));
      if (c.oldNo == kNone) {
        EXPECT_TRUE(edit.m_LineMapTable.empty());
      } else {
        EXPECT_EQ(edit.m_LineMapTable, (std::unordered_map<int, int>{{c.oldNo, 10}}));
      }
    }
  }
}

TEST(AddLineNoTest, LinesEndAsTheInputDoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"\n", "N0 \n"}, {"\n\n", "N0 \nN5 \n"}, {"A\nB", "N0 A\nN5 B"}, {"A\r\nB\r\n", "N0 A\r\nN5 B\r\n"},
  };
  for (const auto& [in, out] : cases) {
    CTextEdit edit;
    EXPECT_EQ(Show(Renumber(edit, T(in))), Show(T(out))) << Show(T(in));
  }
}

TEST(AddLineNoTest, NumberSequence) {
  struct Case {
    int start, step, max, digits;
    std::vector<const char*> numbers;  // one per line, as written
  };
  const Case cases[] = {
      {10, 10, 30, 0, {"10", "20", "30", "10", "20", "30", "10"}},
      {50, 10, 30, 0, {"50", "50", "50"}},  // a start above the maximum repeats
      {7, 0, INT_MAX, 0, {"7", "7", "7"}},
      {20, -5, INT_MAX, 0, {"20", "15", "10", "5", "0", "-5"}},
      {2147483640, 5, INT_MAX, 0, {"2147483640", "2147483645", "2147483640"}},
      {-2147483640, -10, 0, 0, {"-2147483640", "-2147483640", "-2147483640"}},
      {INT_MIN, -1, 0, 0, {"-2147483648", "-2147483648"}},
      {INT_MAX, INT_MAX, INT_MAX, 0, {"2147483647", "2147483647"}},
      {-5, 0, 0, 4, {"-005", "-005"}},  // the minus sign counts as one digit
      {-5, 0, 0, 11, {"-0000000005"}},
      {12345, 1, INT_MAX, 4, {"12345", "12346"}},
      {5, 5, INT_MAX, -3, {"5", "10"}},  // a negative digit count adds no zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " step " << c.step << " max " << c.max << " digits " << c.digits);
    Text input, expected;
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      input += T("N") + T(std::to_string(i + 1)) + T(" X\n");
      expected += T("N") + T(c.numbers[i]) + T(" X\n");
    }
    CTextEdit edit;
    edit.SetLineNoStart(c.start);
    edit.SetLineNoStep(c.step);
    edit.SetLineNoMax(c.max);
    edit.SetLineNoDigitNumber(c.digits);
    EXPECT_EQ(Show(Renumber(edit, input)), Show(expected));
    // Every old number maps to the number written on its own line, also on
    // the line after which the sequence wrapped.
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      Text number = T(c.numbers[i]);
      EXPECT_EQ(edit.FindLineMapLineNo(static_cast<int>(i + 1)),
                edit.GetLineNo(number.data(), number.data() + number.size()));
    }
  }
}

// Prefixes are written whole, however long: a long address, a large digit
// count.
TEST(AddLineNoTest, LongPrefixesAreWrittenWhole) {
  struct Case {
    std::string address;
    int digits;
    std::string number;
  };
  const Case cases[] = {
      {std::string(70, 'A'), 4, "0042"},
      {"N", 100, std::string(98, '0') + "42"},
      {std::string(40, 'B'), 40, std::string(38, '0') + "42"},
  };
  for (const Case& c : cases) {
    CTextEdit edit;
    edit.SetLineNoAddress(T(c.address).c_str());
    edit.SetLineNoDigitNumber(c.digits);
    edit.SetLineNoStart(42);
    edit.SetLineNoStep(0);
    const std::string prefix = c.address + c.number + " ";
    EXPECT_EQ(U8(Renumber(edit, T(c.address + "7 X\n\nY"))), prefix + "X\n" + prefix + "\n" + prefix + "Y");
  }
}

TEST(AddLineNoTest, JumpsFollowTheirLines) {
  struct Case {
    const char* what;
    int max;  // W is its printed width
    int start;
    const char* keyword;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {"known", 9999, 10, "GOTO", "N1 X\nN2 GOTO 1\n", "N10 X\nN20 GOTO 10\n"},
      {"known, wider", 9999, 1000, "GOTO", "N1 X\nGOTO 1\n", "N1000 X\nN1010 GOTO 1000\n"},
      {"known, narrower", 9999, 5, "GOTO", "N100 X\nGOTO 100 Y\n", "N5 X\nN15 GOTO 5   Y\n"},
      {"forward", 9999, 10, "GOTO", "N1 GOTO 2\nN2 X\n", "N10 GOTO 20  \nN20 X\n"},
      {"forward, field already wide", 9999, 10, "GOTO", "GOTO 0002\nN2 X\n", "N10 GOTO 20  \nN20 X\n"},
      {"missing", 9999, 10, "GOTO", "N1 GOTO 7\n", "N10 GOTO 7   \n"},
      {"missing, default width", INT_MAX, 0, "GOTO", "GOTO 7 X", "N0 GOTO 7          X"},
      {"wider than W", 99, 10, "GOTO", "GOTO 1234\nN1234 X\n", "N10 GOTO 20  \nN20 X\n"},
      {"wider than W, missing", 99, 10, "GOTO", "GOTO 1234\n", "N10 GOTO 1234\n"},
      {"own line", 9999, 10, "GOTO", "N5 GOTO 5\n", "N10 GOTO 10\n"},
      {"duplicated old number", 9999, 10, "GOTO", "GOTO 5\nN5 A\nN5 B\nGOTO 5\n",
       "N10 GOTO 30  \nN20 A\nN30 B\nN40 GOTO 20\n"},
      {"filtered, known", 9999, 10, "GOTO", "N20 X\n(GOTO 20)\n", "N10 X\n(GOTO 10)\n"},
      {"filtered, forward", 9999, 10, "GOTO", "(GOTO 20)\nN20 X\n", "(GOTO 10  )\nN10 X\n"},
      {"CRLF, known", 9999, 10, "GOTO", "N1 X\r\nN2 GOTO 1\r\n", "N10 X\r\nN20 GOTO 10\r\n"},
      {"CRLF, forward", 9999, 10, "GOTO", "N1 GOTO 2\r\nN2 X\r\n", "N10 GOTO 20  \r\nN20 X\r\n"},
      {"first keyword only", 9999, 10, "GOTO", "N1 X\nGOTO A GOTO 1\n", "N10 X\nN20 GOTO A GOTO 1\n"},
      {"new number -1 is no entry", 9999, -1, "GOTO", "N5 X\nGOTO 5\n", "N-1 X\nN4 GOTO 5   \n"},
      {"empty keyword", 9999, 10, "", "N1 X\nN2 1 Y\n", "N10 X\nN20 10 Y\n"},
      {"no keyword set", 9999, 10, "", "N1 X\nGOTO 1\n", "N10 X\nN20 GOTO 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTextEdit edit;
    edit.SetLineNoFilterChar(T("(").c_str());
    edit.SetLineNoMax(c.max);
    edit.SetLineNoStart(c.start);
    edit.SetLineNoStep(c.start == -1 ? 5 : 10);
    edit.SetGotoKeyWord(T(c.keyword).c_str());
    EXPECT_EQ(Show(Renumber(edit, T(c.input))), Show(T(c.output)));
  }
}

TEST(AddLineNoTest, ProgressTicks) {
  struct Case {
    int expectedLines;  // m_nCodeLienCount
    int lines;
    int ticks;
  };
  const Case cases[] = {
      {100, 0, 0},        {100, 1, 0},  {100, 2, 1}, {100, 10, 3},  // after lines 2, 5, 8
      {250, 10, 2},       {250, 11, 3},                             // after lines 3, 7, 11
      {99, 4, 2},                                                   // K = 1: after lines 1, 3
      {-250, 5, 5},                                                 // K < 0: after every line
      {10000, 10000, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.expectedLines << ", " << c.lines << " lines");
    Text input;
    for (int i = 0; i < c.lines; ++i) input += T("(X)\n");  // filtered lines count too
    CTextEdit edit;
    edit.SetLineNoFilterChar(T("(").c_str());
    edit.SetCodeLienCount(c.expectedLines);
    const RunResult run = RunOn(edit, &CTextEdit::AddLineNo, input);
    EXPECT_EQ(run.trace, TraceWithTicks(c.ticks));
    EXPECT_EQ(run.text, input);
  }
}

TEST(AddLineNoTest, ResetLineNoIsTheSameOperation) {
  const Text input = Lines({"N5 GOTO 7", "N7 X", "GOTO 5", "Y"});
  CTextEdit add, reset;
  add.SetGotoKeyWord(T("GOTO").c_str());
  reset.SetGotoKeyWord(T("GOTO").c_str());
  const RunResult a = RunOn(add, &CTextEdit::AddLineNo, input);
  const RunResult r = RunOn(reset, &CTextEdit::ResetLineNo, input);
  EXPECT_EQ(Show(a.text), Show(Lines({"N0 GOTO 5         ", "N5 X", "N10 GOTO 0", "N15 Y"})));
  EXPECT_EQ(r.text, a.text);
  EXPECT_EQ(r.trace, a.trace);
  EXPECT_EQ(reset.m_LineMapTable, add.m_LineMapTable);
}

TEST(AddLineNoTest, NullTextStartsNothing) {
  for (Operation op : {&CTextEdit::AddLineNo, &CTextEdit::ResetLineNo}) {
    RecordingHost host;
    CTextEdit edit;
    edit.SetHWnd(host.hwnd());
    const Text earlier = T("N1\n");
    edit.m_pText = earlier.c_str();
    EXPECT_EQ((edit.*op)(nullptr), -1);
    EXPECT_EQ(edit.m_pText, earlier.c_str());
    EXPECT_EQ(host.PumpPending(0), 0);
    EXPECT_EQ(host.Trace(), "");
  }
}

// The host's text is only read, and the library's line map stays for the
// host to read after the run.
TEST(AddLineNoTest, LeavesTheInputAloneAndTheLineMapReadable) {
  const Text input = Lines({"N30 GOTO 40", "N40 X"});
  const Text copy = input;
  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  EXPECT_EQ(Show(Renumber(edit, input)), Show(Lines({"N0 GOTO 5         ", "N5 X"})));
  EXPECT_EQ(input, copy);
  EXPECT_EQ(edit.FindLineMapLineNo(30), 0);
  EXPECT_EQ(edit.FindLineMapLineNo(40), 5);
  EXPECT_EQ(edit.FindGotoMapLine(40), 1);
}

}  // namespace
}  // namespace brenlo::test
