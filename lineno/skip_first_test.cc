// Block-skip numbering (SetSkipFirst): the mark stays first and the number
// after it is renumbered or deleted as at a line start.

#include <gtest/gtest.h>

#include <string>

#include "engine/TextEdit.h"
#include "lineno/lineno_testing.h"
#include "tests/support/jump_follower.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

// Each row runs one line through a renumbering and a deletion, so both operations must agree on
// where the mark ends and the number begins.
TEST(SkipFirstTest, TheMarkStaysFirstAndTheRulesReadWhatFollowsIt) {
  struct Case {
    // Only the whole mark counts: "/1" does not match "/N30 X", so N10 goes in front of the slash.
    // An empty mark matches no line, even with skipFirst on.
    const char* mark;
    bool skipFirst;
    const char* line;
    // Except in the filtered "(NOTE)" row, this is the kept mark, then "N10 ", then what deletion
    // leaves after the mark. That is why "/N G01" ends up with two spaces: one comes with the
    // number, one stood after the bare N.
    const char* renumbered;
    const char* stripped;
  };
  const Case cases[] = {
      {"/", true, "/N30 G01 X5", "/N10 G01 X5", "/G01 X5"},
      {"/", true, "/30 X", "/N10 X", "/X"},
      {"/", true, "/N G01", "/N10  G01", "/ G01"},
      {"/", true, "/G01 X5", "/N10 G01 X5", "/G01 X5"},
      {"/", true, "/", "/N10 ", "/"},
      {"/", true, "/N30 X\r", "/N10 X\r", "/X\r"},
      {"/", true, "//N30 X", "/N10 /N30 X", "//N30 X"},  // one mark only
      {"/", true, "N30 /X", "N10 /X", "/X"},
      {"/", true, "/(NOTE)", "/(NOTE)", "/(NOTE)"},  // the filter character after the mark
      {"/1", true, "/1N30 X", "/1N10 X", "/1X"},
      {"/1", true, "/N30 X", "N10 /N30 X", "/N30 X"},
      {"", true, "/N30 X", "N10 /N30 X", "/N30 X"},
      // Off, a marked line is a line like any other.
      {"/", false, "/N30 G01 X5", "N10 /N30 G01 X5", "/N30 G01 X5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mark << (c.skipFirst ? " on: " : " off: ") << Show(T(c.line)));
    CTextEdit edit;
    edit.SetLineNoStart(10);
    edit.SetLineNoFilterChar(T("(").c_str());
    edit.SetSkipChar(T(c.mark).c_str());
    edit.SetSkipFirst(c.skipFirst);
    // Copied before the renumbering, so the stripper has the same settings but none of the jump
    // entries that run may record.
    CTextEdit stripper(edit);
    EXPECT_EQ(Show(Renumber(edit, Lines({c.line}))), Show(Lines({c.renumbered})));
    EXPECT_EQ(Show(StripNumbers(stripper, Lines({c.line}))), Show(Lines({c.stripped})));
  }
}

// Jumps to block-skipped lines, and from them, still land after both
// operations; a skipped line that a jump names keeps its number.
TEST(SkipFirstTest, ProgramWithBlockSkippedNumberedLines) {
  const Text program = Lines({
      "%",
      "N10 G90 G00 X0 Z0",
      "/N20 GOTO 60",
      "/N30 G01 X5. (SKIPPED WHEN THE SWITCH IS ON)",
      "N40 G01 Z-5.",
      "/N50 M97 P30",
      "N60 IF [#1 EQ 1] GOTO 20",
      "/G04 X1.",
      "N70 M30",
      "%",
  });
  CTextEdit edit;
  edit.SetLineNoFilterChar(T("%").c_str());
  edit.SetLineNoStart(100);
  edit.SetLineNoStep(10);
  // The eight numbered lines take 100 to 170, far below this maximum, so the sequence never
  // returns to its start.
  edit.SetLineNoMax(9999);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  edit.SetSkipChar(T("/").c_str());
  edit.SetSkipFirst(true);
  // Makes the 30 in "M97 P30" a jump target, which is why it is rewritten to 120 and why deletion
  // keeps N30.
  DeclareForms(edit, {{"M97", "P"}});
  CTextEdit stripper(edit);
  const JumpFollower follower({{"M97", "P"}}, "/");

  const Text renumbered = Renumber(edit, program);
  // The jump to 60 comes before its target is numbered, so it gets a field four characters wide,
  // as 9999 needs; "150" leaves one space. The backward jumps to 30 and 20 are already known and
  // need no padding.
  EXPECT_EQ(Show(renumbered), Show(Lines({
                                  "%",
                                  "N100 G90 G00 X0 Z0",
                                  "/N110 GOTO 150 ",
                                  "/N120 G01 X5. (SKIPPED WHEN THE SWITCH IS ON)",
                                  "N130 G01 Z-5.",
                                  "/N140 M97 P120",
                                  "N150 IF [#1 EQ 1] GOTO 110",
                                  "/N160 G04 X1.",
                                  "N170 M30",
                                  "%",
                              })));
  // The three jumps are GOTO 60, M97 P30 and GOTO 20.
  EXPECT_EQ(follower.ExpectSameLandings(program, renumbered), 3);

  const Text stripped = StripNumbers(stripper, program);
  // Deletion works on the original program, so 20, 30 and 60 stay because jumps name them, while
  // 10, 40, 50 and 70 go.
  EXPECT_EQ(Show(stripped), Show(Lines({
                                "%",
                                "G90 G00 X0 Z0",
                                "/N20 GOTO 60",
                                "/N30 G01 X5. (SKIPPED WHEN THE SWITCH IS ON)",
                                "G01 Z-5.",
                                "/M97 P30",
                                "N60 IF [#1 EQ 1] GOTO 20",
                                "/G04 X1.",
                                "M30",
                                "%",
                            })));
  EXPECT_EQ(follower.ExpectSameLandings(program, stripped), 3);
  EXPECT_TRUE(edit.CheckJumps(program.c_str()).empty());
}

}  // namespace
}  // namespace brenlo::test
