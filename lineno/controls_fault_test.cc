// Storage running out in the jump-form members, through the library's
// allocation-failure hook.

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/fault_injection.h"
#include "lineno/lineno_testing.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

class ControlsFaultTest : public ::testing::Test {
 protected:
  void TearDown() override { brenlo::testing::ClearAllocationFailure(); }
};

// A form that cannot be stored is not declared.
TEST_F(ControlsFaultTest, AddJumpFormLeavesNoFormBehind) {
  CTextEdit edit;
  brenlo::testing::FailAllocationAfter(0);
  EXPECT_THROW(edit.AddJumpForm(T("M97").c_str(), T("P").c_str()), std::bad_alloc);
  brenlo::testing::ClearAllocationFailure();
  EXPECT_EQ(Show(Renumber(edit, Lines({"N5 X", "M97 P5"}))), Show(Lines({"N0 X", "N5 M97 P5"})));
}

// Every allocation of the checker can fail: the failure leaves the call,
// and the next call finds what an undisturbed one finds.
TEST_F(ControlsFaultTest, CheckJumpsPassesTheFailureOn) {
  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  ASSERT_EQ(edit.AddJumpForm(T("M97").c_str(), T("P").c_str()), 0);
  const Text program = Lines({"N1 GOTO 10", "N2 M97 P#4", "N3 M97 P2", "N2 X"});
  const std::vector<CTextEdit::JumpFinding> expected = edit.CheckJumps(program.c_str());
  ASSERT_EQ(expected.size(), 4u);
  long passes = 0;
  for (;; ++passes) {
    ASSERT_LT(passes, 1000) << "the checker never got through";
    brenlo::testing::FailAllocationAfter(passes);
    try {
      const std::vector<CTextEdit::JumpFinding> found = edit.CheckJumps(program.c_str());
      brenlo::testing::ClearAllocationFailure();
      ASSERT_EQ(found.size(), expected.size());
      for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].message, expected[i].message);
      break;
    } catch (const std::bad_alloc&) {
      brenlo::testing::ClearAllocationFailure();
    }
  }
  EXPECT_GT(passes, 4);  // the failures did come, at the checker's allocations
}

}  // namespace
}  // namespace brenlo::test
