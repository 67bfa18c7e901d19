// HostWindow when storage runs out: the library's allocation hooks are
// reachable from the tests on Linux only (Brenlo.dll exports CTextEdit
// alone), so this suite is Linux's.

#include <gtest/gtest.h>

#include "cli/host_window.h"
#include "cli/host_window_cases.h"
#include "engine/fault_injection.h"
#include "engine/worker_count.h"

namespace brenlo::cli {
namespace {

using namespace test_cases;

// Storage that runs out at any allocation of any operation: the run either
// gives the whole, right result or fails with the message; it never waits
// for a result that cannot come, and never takes a partial text (the
// failure notice replaces DeleteLineNo's).
TEST(HostWindowTest, StorageFailureAnywhereGivesAnErrorOrTheWholeResult) {
  HostWindow host;
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.operation));
    int failures = 0;
    bool whole = false;
    for (long passes = 0; passes < 200 && !whole; ++passes) {
      SCOPED_TRACE(passes);
      CopySink sink;
      const long failedBefore = testing::FailedAllocations();
      testing::FailAllocationAfter(passes);
      Status status = host.Run(Settings(c.operation), kInput.c_str(), kInput.size(), LinesOf(kInput), nullptr, sink);
      testing::ClearAllocationFailure();
      ASSERT_TRUE(testing::WaitForWorkersIdle(20000));
      const bool failed = testing::FailedAllocations() != failedBefore;
      if (failed) {
        ++failures;
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.message(), kNoResult);
        EXPECT_EQ(sink.calls, 0) << "a partial text reached the sink";
      } else {
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(Shown(sink.result), Shown(c.output));
        whole = true;  // every allocation of the operation has been failed once
      }
    }
    EXPECT_TRUE(whole) << "no pass ran without a failure";
    EXPECT_GT(failures, 0) << "the operation allocates, so some pass must fail";
  }
}

}  // namespace
}  // namespace brenlo::cli
