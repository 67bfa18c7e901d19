// Renumbering and deleting numbers with the program-aware reading: one small
// program for each way the character-by-character reading damages a real
// program, with the exact text that comes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/findings_testing.h"
#include "lineno/lineno_testing.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

CTextEdit Aware() {
  CTextEdit edit;
  ConfigureProgramAware(edit);
  return edit;
}

struct Case {
  const char* name;
  std::vector<const char*> program;
  std::vector<const char*> renumbered;
  std::vector<const char*> stripped;
};

Text LinesOf(const std::vector<const char*>& lines) {
  Text text;
  for (const char* line : lines) text += T(line) + T("\n");
  return text;
}

void ExpectBoth(CTextEdit edit, const Case& c) {
  SCOPED_TRACE(c.name);
  CTextEdit stripper(edit);
  const Text program = LinesOf(c.program);
  EXPECT_EQ(Show(Renumber(edit, program)), Show(LinesOf(c.renumbered)));
  EXPECT_EQ(Show(StripNumbers(stripper, program)), Show(LinesOf(c.stripped)));
}

TEST(ProgramAwareTest, AKeywordInACommentIsNoJump) {
  ExpectBoth(Aware(), {"comment",
                       {"N5 (SEE GOTO 7) IF [#1 LT 3] GOTO 5", "N7 M30"},
                       {"N10 (SEE GOTO 7) IF [#1 LT 3] GOTO 10", "N20 M30"},
                       {"N5 (SEE GOTO 7) IF [#1 LT 3] GOTO 5", "M30"}});
}

TEST(ProgramAwareTest, EachProgramIsAScopeOfItsOwn) {
  ExpectBoth(Aware(), {"two programs",
                       {"%", "O1000", "N10 G0 X0", "N20 IF [#1 GT 0] GOTO 10", "M30", "%", "O2000", "N5 G0 Z5",
                        "N10 G1 X1", "N15 GOTO 10", "M99", "%"},
                       {"%", "O1000", "N10 G0 X0", "N20 IF [#1 GT 0] GOTO 10", "N30 M30", "%", "O2000", "N10 G0 Z5",
                        "N20 G1 X1", "N30 GOTO 20", "N40 M99", "%"},
                       {"%", "O1000", "N10 G0 X0", "IF [#1 GT 0] GOTO 10", "M30", "%", "O2000", "G0 Z5", "N10 G1 X1",
                        "GOTO 10", "M99", "%"}});
}

TEST(ProgramAwareTest, NumberingCanContinueAcrossPrograms) {
  CTextEdit edit = Aware();
  edit.SetNumberAcrossPrograms(true);
  EXPECT_EQ(Show(Renumber(edit, Lines({"O1", "N1 X", "GOTO 1", "O2", "N1 Y", "GOTO 1"}))),
            Show(Lines({"O1", "N10 X", "N20 GOTO 10", "O2", "N30 Y", "N40 GOTO 30"})));
}

TEST(ProgramAwareTest, ProgrammableDataIsNotNumberedOrStripped) {
  ExpectBoth(Aware(), {"G10 L52 block",
                       {"N1 G0 X0", "G10 L52", "N1234 R100", "N1235 R200", "G11", "N3 GOTO 1", "N4 M30"},
                       {"N10 G0 X0", "N20 G10 L52", "N1234 R100", "N1235 R200", "N30 G11", "N40 GOTO 10", "N50 M30"},
                       {"N1 G0 X0", "G10 L52", "N1234 R100", "N1235 R200", "G11", "GOTO 1", "M30"}});
}

TEST(ProgramAwareTest, ASubprogramsReturnFollowsItsOneCaller) {
  ExpectBoth(Aware(),
             {"subprogram",
              {"O1000", "N10 G0 X0", "N20 M98 P2000", "N30 G0 X5", "N40 M30", "O2000", "N1 G1 X1", "N2 M99 P30"},
              {"O1000", "N10 G0 X0", "N20 M98 P2000", "N30 G0 X5", "N40 M30", "O2000", "N10 G1 X1", "N20 M99 P30"},
              {"O1000", "G0 X0", "M98 P2000", "N30 G0 X5", "M30", "O2000", "G1 X1", "M99 P30"}});
  // Renumbered from 100, the caller's N30 becomes N300 and the return
  // follows it.
  CTextEdit edit = Aware();
  edit.SetLineNoStart(100);
  edit.SetLineNoStep(100);
  EXPECT_EQ(Show(Renumber(edit, Lines({"O1000", "N10 M98 P2000", "N30 X5", "M30", "O2000", "N1 M99 P30"}))),
            Show(Lines({"O1000", "N100 M98 P2000", "N200 X5", "N300 M30", "O2000", "N100 M99 P200"})));
}

TEST(ProgramAwareTest, AReturnIntoAnUnseenCallerIsLeftAsItIs) {
  ExpectBoth(Aware(), {"no caller",
                       {"O2000", "N1 G1 X1", "N20 G1 X2", "N3 M99 P20"},
                       {"O2000", "N10 G1 X1", "N20 G1 X2", "N30 M99 P20"},
                       // Its own N20 keeps its number, in case the return
                       // jumps there after all.
                       {"O2000", "G1 X1", "N20 G1 X2", "M99 P20"}});
}

TEST(ProgramAwareTest, ALevelBelongsToTheBlockSkipMark) {
  CTextEdit edit = Aware();
  edit.SetSkipChar(T("/").c_str());
  edit.SetSkipFirst(true);
  ExpectBoth(edit, {"levels",
                    {"N10 G0 X0", "/2 N20 G1 X2", "/N30 G1 X3", " /3N40 GOTO 20"},
                    {"N10 G0 X0", "/2 N20 G1 X2", "/N30 G1 X3", " /3N40 GOTO 20"},
                    {"G0 X0", "/2 N20 G1 X2", "/G1 X3", " /3GOTO 20"}});
}

TEST(ProgramAwareTest, TargetsAreTightAndRenumberingIsIdempotent) {
  CTextEdit edit = Aware();
  Text program = Lines({"N5 GOTO 30", "N10 X1", "N30 M30"});
  const Text once = Renumber(edit, program);
  EXPECT_EQ(Show(once), Show(Lines({"N10 GOTO 30", "N20 X1", "N30 M30"})));
  for (int i = 0; i < 5; ++i) {
    CTextEdit again = Aware();
    EXPECT_EQ(Show(Renumber(again, once)), Show(once));
  }
  // A backward target that shrinks leaves no spaces either.
  CTextEdit shrink = Aware();
  EXPECT_EQ(Show(Renumber(shrink, Lines({"N100 X1", "N200 GOTO 100"}))), Show(Lines({"N10 X1", "N20 GOTO 10"})));
}

TEST(ProgramAwareTest, DuplicatedNumbersResolveAsTheControlSearches) {
  // Two sections reuse N19; each jump goes forward to the next N19, and
  // the last, with none after it, back to the first from the start.
  ExpectBoth(Aware(), {"duplicates",
                       {"N1 X1", "N2 GOTO 19", "N19 X2", "N3 GOTO 19", "N19 X3", "N4 GOTO 19", "N5 M30"},
                       {"N10 X1", "N20 GOTO 30", "N30 X2", "N40 GOTO 50", "N50 X3", "N60 GOTO 30", "N70 M30"},
                       {"X1", "GOTO 19", "N19 X2", "GOTO 19", "N19 X3", "GOTO 19", "M30"}});
}

TEST(ProgramAwareTest, NamedLabelsStayFirst) {
  ExpectBoth(Aware(), {"labels",
                       {"N1 #1=0", "NLOOP #1=#1+1", "N2 IF [#1 LT 5] GOTO NLOOP", "NEND M30"},
                       {"N10 #1=0", "NLOOP #1=#1+1", "N20 IF [#1 LT 5] GOTO NLOOP", "NEND M30"},
                       {"#1=0", "NLOOP #1=#1+1", "IF [#1 LT 5] GOTO NLOOP", "NEND M30"}});
}

TEST(ProgramAwareTest, WhichLinesAreNumbered) {
  const Text program = Lines({"%", "O1", "(HEADER)", "  N7 G0 X0", "", "  ", "G1 X1\r", "M30"});
  struct Choice {
    CTextEdit::NumberedLines lines;
    std::vector<const char*> renumbered;
  };
  const Choice choices[] = {
      {CTextEdit::NumberedLines::kAll,
       {"%", "O1", "(HEADER)", "  N10 G0 X0", "N20 ", "  N30 ", "N40 G1 X1\r", "N50 M30"}},
      {CTextEdit::NumberedLines::kCode, {"%", "O1", "(HEADER)", "  N10 G0 X0", "", "  ", "N20 G1 X1\r", "N30 M30"}},
      {CTextEdit::NumberedLines::kNumbered, {"%", "O1", "(HEADER)", "  N10 G0 X0", "", "  ", "G1 X1\r", "M30"}},
  };
  for (const Choice& c : choices) {
    CTextEdit edit = Aware();
    edit.SetNumberedLines(c.lines);
    EXPECT_EQ(Show(Renumber(edit, program)), Show(LinesOf(c.renumbered))) << static_cast<int>(c.lines);
  }
}

TEST(ProgramAwareTest, AComputedTargetKeepsEveryNumberOfItsProgram) {
  ExpectBoth(Aware(), {"computed",
                       {"O1", "N10 GOTO #1", "N20 X1", "O2", "N10 X2", "N20 M30"},
                       {"O1", "N10 GOTO #1", "N20 X1", "O2", "N10 X2", "N20 M30"},
                       {"O1", "N10 GOTO #1", "N20 X1", "O2", "X2", "M30"}});
}

TEST(ProgramAwareTest, ADrillingCycleIsNoContourEvenWithTheLatheForms) {
  CTextEdit edit = Aware();
  for (const char* word : {"G70", "G71", "G72", "G73"}) edit.AddJumpForm(T(word).c_str(), T("PQ").c_str());
  ExpectBoth(edit, {"drilling and contour",
                    {"N1 G71 P3 Q4 U0.5", "N2 G73 X1. Z-20. R2. Q4 P3", "N3 G1 X1", "N4 Z-5", "N5 G70 P3 Q4"},
                    {"N10 G71 P30 Q40 U0.5", "N20 G73 X1. Z-20. R2. Q4 P3", "N30 G1 X1", "N40 Z-5", "N50 G70 P30 Q40"},
                    {"G71 P3 Q4 U0.5", "G73 X1. Z-20. R2. Q4 P3", "N3 G1 X1", "N4 Z-5", "G70 P3 Q4"}});
}

TEST(ProgramAwareTest, OffChangesNothing) {
  CTextEdit edit = Aware();
  edit.SetProgramAware(false);
  EXPECT_EQ(Show(Renumber(edit, Lines({"N5 (SEE GOTO 7) GOTO 5", "N7 M30"}))),
            Show(Lines({"N10 (SEE GOTO 20   ) GOTO 5", "N20 M30"})));
}

}  // namespace
}  // namespace brenlo::test
