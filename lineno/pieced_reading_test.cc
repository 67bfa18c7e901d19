// A text read in pieces is the text read in one pass: every fact of every
// line, every jump, program, remark and finding, whatever the pieces cut
// (a program, the running numbers, a block of programmable data, a call and
// its subprogram). The pieces are forced small with the test hook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/findings_testing.h"
#include "lineno/lineno_testing.h"
#include "lineno/program_reading.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

// Restores the library's piece sizes when a test ends, however it ends.
class PieceSize {
 public:
  explicit PieceSize(std::size_t chars) { testing::SetReadingPieceSize(chars); }
  ~PieceSize() { testing::SetReadingPieceSize(0); }
  PieceSize(const PieceSize&) = delete;
  PieceSize& operator=(const PieceSize&) = delete;
};

// The texts: each cuts, at some piece size, something a piece cannot see
// alone.
struct Program {
  const char* name;
  const char* text;
};
const Program kPrograms[] = {
    {"a program cut anywhere", "%\nO1000\nN5 X1\nN7 GOTO 30\nN9 (GOTO 5)\nN30 X2\nN40 IF [#1 LT 3] GOTO 5\nM30\n%\n"},
    {"programs and subprograms, calls and returns",
     "O1\nN10 M98 P2\nN20 M98 P2\nN30 GOTO 10\nM30\nO2\nN5 X1\nN6 M99 P20\nO3\nN1 M99 P4\nN4 X\nM99\n"},
    {"programmable data over a piece's start",
     "N1 X\nG10 L50\nN1234 R100\nN1235 R200\nGOTO 5\nN1236 R300\nG11\nN5 GOTO 1\nG10 L52\nN7\n%\nN8 GOTO 8\n"},
    {"numbers that wrap and repeat", "N1 GOTO 3\nN2\nN3\nN4\nN5\nN6\nN7\nN8\nN9\nN10\nN11\nN12 GOTO 1\n"},
    {"filtered, blank, labelled and marked lines",
     "(HEAD)\nN10 X\n\n  \nNLOOP #1=#1+1\n/2 N20 GOTO 10\n/0 N30\nn40 X\nN50 goto 10\n(N60)\nN70 GOTO 60\n"},
    {"forms of every control",
     "N10 M97 P30\nN20 G71 P30 Q40 U0.5\nN30 X\nN40 Z\nG73 Z-20. R2. Q2000\nM97 P#4\nN50 M99 P10\nG71 Q40\n"},
    {"computed targets and CR ends", "N1 GOTO #5\r\nN2 GOTO [#1+2]\r\nN3 X\r\nN4 GOTO 3\r\nN5"},
};

// The settings every case reads with; `across`, `lines` and the numbers vary.
struct Settings {
  const char* name;
  int start;
  int step;
  int max;
  bool across;
  CTextEdit::NumberedLines lines;
};
const Settings kSettings[] = {
    {"defaults", 10, 10, 99999, false, CTextEdit::NumberedLines::kCode},
    {"across programs", 10, 10, 99999, true, CTextEdit::NumberedLines::kAll},
    {"a short cycle", 0, 1, 4, false, CTextEdit::NumberedLines::kNumbered},
    {"falling below 0", 5, -3, 99999, true, CTextEdit::NumberedLines::kCode},
};

CTextEdit Configured(const Settings& s) {
  CTextEdit edit;
  ConfigureProgramAware(edit);
  edit.AddJumpForm(T("M97").c_str(), T("P").c_str());
  edit.AddJumpForm(T("G71").c_str(), T("PQ").c_str());
  edit.SetLineNoStart(s.start);
  edit.SetLineNoStep(s.step);
  edit.SetLineNoMax(s.max);
  edit.SetNumberAcrossPrograms(s.across);
  edit.SetNumberedLines(s.lines);
  edit.SetSkipChar(T("/").c_str());
  edit.SetSkipFirst(true);
  return edit;
}

// What a user sees of a reading: the findings, the renumbered text and the
// text without its numbers.
std::string Outcome(CTextEdit& edit, const Text& text) {
  std::string out = FindingLines(edit.CheckJumps(text.c_str()));
  edit.InitMapTables();
  out += "renumbered:\n" + U8(Renumber(edit, text));
  edit.InitMapTables();
  out += "stripped:\n" + U8(StripNumbers(edit, text));
  return out;
}

TEST(PiecedReadingTest, PiecesReadAsOnePass) {
  for (const Settings& s : kSettings) {
    CTextEdit edit = Configured(s);
    for (const Program& p : kPrograms) {
      const Text text = T(p.text);
      const std::string whole = Outcome(edit, text);
      for (std::size_t size = 1; size <= 13; ++size) {
        SCOPED_TRACE(std::string(p.name) + ", " + s.name + ", pieces of " + std::to_string(size));
        const PieceSize pieces(size);
        EXPECT_EQ(Outcome(edit, text), whole);
      }
    }
  }
}

TEST(PiecedReadingTest, ATextWithoutLineEndsIsOnePiece) {
  CTextEdit edit = Configured(kSettings[0]);
  const Text text = T("N10 GOTO 10 X1 Y2 Z3 GOTO 20");
  const std::string whole = Outcome(edit, text);
  const PieceSize pieces(2);
  EXPECT_EQ(Outcome(edit, text), whole);
}

}  // namespace
}  // namespace brenlo::test
