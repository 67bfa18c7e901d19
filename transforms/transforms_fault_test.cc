// Storage exhausted, and operations without a window. Linux only: the hooks
// are not exported from the Windows DLL.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/fault_injection.h"
#include "engine/worker_count.h"
#include "tests/support/allocation_failures.h"
#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

class FaultTest : public TransformTest {
 protected:
  FaultTest() { edit_.SetSkipChar(T("/").c_str()); }
  ~FaultTest() override { brenlo::testing::ClearAllocationFailure(); }

  const Text text_ = T("N10 G01X5\r\n\r\n  (A) /B\r\n");
};

// The one allocation of a synchronous operation fails: the failure leaves
// the call, nothing is sent, and the next call works again.
TEST_F(FaultTest, SynchronousOperationsLetTheFailureLeave) {
  const NamedOperation kOperations[] = {
      {"AddComment", &CTextEdit::AddComment},           {"DeleteComment", &CTextEdit::DeleteComment},
      {"AddSkipChar", &CTextEdit::AddSkipChar},         {"DeleteSkipChar", &CTextEdit::DeleteSkipChar},
      {"DeleteEmptyLine", &CTextEdit::DeleteEmptyLine},
  };
  // The program-aware reading writes other forms into blocks of its own.
  for (const bool aware : {false, true}) {
    edit_.SetProgramAware(aware);
    for (const NamedOperation& o : kOperations) {
      SCOPED_TRACE(std::string(o.name) + (aware ? ", program-aware" : ""));
      host_.Clear();
      const long failedBefore = brenlo::testing::FailedAllocations();
      brenlo::testing::FailAllocationAfter(0);
      EXPECT_THROW((edit_.*o.op)(text_.c_str()), std::bad_alloc);
      EXPECT_EQ(brenlo::testing::FailedAllocations(), failedBefore + 1);
      EXPECT_EQ(host_.Trace(), "");
      RunSynchronous(edit_, host_, o.op, text_);
    }
  }
}

// Every allocation of CheckComments can fail: the failure leaves the call,
// and the next call finds what an undisturbed one finds.
TEST_F(FaultTest, CheckCommentsPassesTheFailureOn) {
  edit_.SetProgramAware(true);
  const Text program = T("G1 (A (B)) X1\nG1 (C\nG1 X1) M8\n");
  const std::vector<CTextEdit::JumpFinding> expected = edit_.CheckComments(program.c_str());
  ASSERT_EQ(expected.size(), 3u);
  const long failures = FailEachAllocationInTurn([&] {
    const std::vector<CTextEdit::JumpFinding> found = edit_.CheckComments(program.c_str());
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].message, expected[i].message);
  });
  EXPECT_EQ(failures, 3);  // one allocation per finding, each failed once
}

TEST_F(FaultTest, CaseAndNomtOperationsAnswerMinusOne) {
  const NamedOperation kOperations[] = {
      {"MakeUpperChar", &CTextEdit::MakeUpperChar},
      {"MakeLowerChar", &CTextEdit::MakeLowerChar},
      {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT},
  };
  for (const NamedOperation& o : kOperations) {
    SCOPED_TRACE(o.name);
    host_.Clear();
    brenlo::testing::FailAllocationAfter(0);
    EXPECT_EQ((edit_.*o.op)(text_.c_str()), -1);
    EXPECT_EQ(host_.Trace(), "");
    RunSynchronous(edit_, host_, o.op, text_);
  }
}

// A worker whose block cannot be allocated ends without any message.
TEST_F(FaultTest, WorkersEndWithoutAResult) {
  const NamedOperation kOperations[] = {
      {"AddSpaceChar", &CTextEdit::AddSpaceChar},
      {"NormalMode", &CTextEdit::NormalMode},
      {"CompactMode", &CTextEdit::CompactMode},
  };
  for (const NamedOperation& o : kOperations) {
    SCOPED_TRACE(o.name);
    host_.Clear();
    const long failedBefore = brenlo::testing::FailedAllocations();
    brenlo::testing::FailAllocationAfter(0);
    EXPECT_EQ((edit_.*o.op)(text_.c_str()), 0);
    ASSERT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
    EXPECT_EQ(brenlo::testing::FailedAllocations(), failedBefore + 1);
    EXPECT_EQ(host_.PumpPending(0), 0);
    EXPECT_EQ(host_.Trace(), "");
  }
}

// Without a window every operation goes on and answers as usual.
TEST(NoWindowTest, EveryOperationAnswersAsUsual) {
  const Text text = T("N10G01 X5\r\n");
  for (const NamedOperation& o : kTransformOperations) {
    SCOPED_TRACE(o.name);
    CTextEdit edit;
    EXPECT_EQ((edit.*o.op)(text.c_str()), 0);
    EXPECT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
  }
}

}  // namespace
}  // namespace brenlo::test
