// CheckJumps: one small program for each finding, and programs that hold
// none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/findings_testing.h"
#include "lineno/lineno_testing.h"
#include "tests/support/jump_follower.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

using Kind = CTextEdit::JumpFinding::Kind;

// The keyword GOTO and the mill forms, on the defaults otherwise (start 0,
// step 5).
void Mill(CTextEdit& edit) {
  // The keyword makes "GOTO 30" a jump, while words such as "M97 P20" or "M99 P2" are found
  // through the declared forms, so the cases need both.
  edit.SetGotoKeyWord(T("GOTO").c_str());
  DeclareForms(edit, kMillForms);
}

TEST(CheckJumpsTest, EachFinding) {
  struct Case {
    const char* name;
    // A plain function pointer, so a row can pass Mill itself or a lambda that captures nothing.
    void (*configure)(CTextEdit&);
    // The lines come without line ends; the loop below adds one to each.
    std::vector<const char*> program;
    std::vector<ExpectedFinding> findings;
  };
  const Case cases[] = {
      {"missing target",
       Mill,
       {"N10 GOTO 30", "N20 M30"},
       {{1, 5, Kind::kMissingTarget, false,
         "'GOTO 30' jumps to 30, but no line carries that number: correct the target, or number the line it means "
         "30"}}},
      {"duplicate target",
       Mill,
       {"N10 M97 P20", "N20 X1.", "N20 X2."},
       {{1,
         9,
         Kind::kDuplicateTarget,
         false,
         "'P20' jumps to 20, which lines 2 and 3 both carry: give the line it means a number of its own",
         {2, 3}}}},
      {"duplicate target, three lines",
       Mill,
       {"N10 GOTO 20", "N20 X", "N20 Y", "N20 Z"},
       {{1,
         5,
         Kind::kDuplicateTarget,
         false,
         "'GOTO 20' jumps to 20, which 3 lines carry (the first on lines 2 and 3): give the line it means a number "
         "of its own",
         {2, 3}}}},
      {"computed targets",
       Mill,
       {"N10 GOTO #5", "N20 M97 P[#1+10] L2", "N30 M99 P#4"},
       {{1, 5, Kind::kComputedTarget, false,
         "'GOTO #5' computes its target, so a renumbering cannot rewrite it and deleting numbers cannot tell which "
         "line it needs: check it by hand afterwards"},
        {2, 9, Kind::kComputedTarget, false,
         "'P[#1+10]' computes its target, so a renumbering cannot rewrite it and deleting numbers cannot tell "
         "which line it needs: check it by hand afterwards"},
        {3, 9, Kind::kComputedTarget, false,
         "'P#4' computes its target, so a renumbering cannot rewrite it and deleting numbers cannot tell which "
         "line it needs: check it by hand afterwards"}}},
      {"numbering wraps past the maximum",
       [](CTextEdit& edit) {
         Mill(edit);
         edit.SetLineNoStart(10);
         edit.SetLineNoStep(10);
         edit.SetLineNoMax(30);
       },
       {"N1 GOTO 2", "N2 X", "N3 Y", "N4 Z"},
       {{4, 1, Kind::kNumbersRepeat, true,
         "renumbering would give this line 10, the number of line 1 too (the numbers start over at 10 once they "
         "pass the maximum 30), so the jumps of this text become ambiguous: raise the maximum, or lower the start "
         "or the step"}}},
      {"step 0",
       [](CTextEdit& edit) {
         Mill(edit);
         edit.SetLineNoStep(0);
       },
       {"%", "N1 GOTO 2", "N2 X"},
       {{2, 1, Kind::kNumbersRepeat, true,
         "renumbering would give this line 0, the number of line 1 too (a step of 0 repeats one number), so the "
         "jumps of this text become ambiguous: use a step other than 0"}}},
      {"start above the maximum",
       [](CTextEdit& edit) {
         Mill(edit);
         edit.SetLineNoFilterChar(T("%").c_str());
         edit.SetLineNoStart(100);
         edit.SetLineNoMax(50);
       },
       {"%", "N1 M99 P2", "N2 X"},
       {{3, 1, Kind::kNumbersRepeat, true,
         "renumbering would give this line 100, the number of line 2 too (the start 100 lies above the maximum "
         "50, so every line gets it), so the jumps of this text become ambiguous: set a start no greater than the "
         "maximum"}}},
      {"retargeted jump",
       Mill,
       {"N1 GOTO 10", "N2 X", "N3 Y"},
       {{1, 4, Kind::kMissingTarget, false,
         "'GOTO 10' jumps to 10, but no line carries that number: correct the target, or number the line it means "
         "10"},
        {1, 4, Kind::kRetargeted, true,
         "'GOTO 10' jumps to 10, which no line carries, but renumbering would give line 3 that number and send "
         "the jump there: correct the target before renumbering"}}},
      // No findings.
      {"repeating numbers without jumps",
       [](CTextEdit& edit) {
         // Step 0 gives both lines the number 0, yet nothing is reported: a repeat matters only
         // where the text holds a jump that it could make ambiguous.
         Mill(edit);
         edit.SetLineNoStep(0);
       },
       {"N1 X", "N2 Y"},
       {}},
      {"words that jump nowhere", Mill, {"N10 G04 P1000", "N20 M98 P1000", "N30 G65 P9010", "N40 (M97 P99)"}, {}},
      {"block-skip numbering on",
       [](CTextEdit& edit) {
         Mill(edit);
         edit.SetSkipChar(T("/").c_str());
         edit.SetSkipFirst(true);
       },
       {"N10 GOTO 30", "/N30 X"},
       {}},
      {"block-skip numbering off",
       Mill,
       {"N10 GOTO 30", "/N30 X"},
       {{1, 5, Kind::kMissingTarget, false,
         "'GOTO 30' jumps to 30, but no line carries that number: correct the target, or number the line it means "
         "30"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each row, so that no setting of one row reaches the next.
    CTextEdit edit;
    c.configure(edit);
    Text program;
    // The last line gets its line end too; the checker stops at the terminator after it and counts
    // no further, empty line.
    for (const char* line : c.program) program += T(line) + T("\n");
    ExpectFindings(edit.CheckJumps(program.c_str()), c.findings);
  }
}

// Null returns before any setting is looked at, while the empty text goes through the whole check
// with no line and no jump.
TEST(CheckJumpsTest, NullAndEmptyTextsHoldNoFinding) {
  CTextEdit edit;
  Mill(edit);
  EXPECT_TRUE(edit.CheckJumps(nullptr).empty());
  EXPECT_TRUE(edit.CheckJumps(T("").c_str()).empty());
}

// These are the five kinds that the literal reading reports. EXPECT_STREQ compares the characters,
// not the pointers.
TEST(CheckJumpsTest, KindNames) {
  EXPECT_STREQ(CTextEdit::JumpFindingKindName(Kind::kMissingTarget), "missing-target");
  EXPECT_STREQ(CTextEdit::JumpFindingKindName(Kind::kDuplicateTarget), "duplicate-target");
  EXPECT_STREQ(CTextEdit::JumpFindingKindName(Kind::kComputedTarget), "computed-target");
  EXPECT_STREQ(CTextEdit::JumpFindingKindName(Kind::kNumbersRepeat), "numbers-repeat");
  EXPECT_STREQ(CTextEdit::JumpFindingKindName(Kind::kRetargeted), "retargeted-jump");
}

}  // namespace
}  // namespace brenlo::test
