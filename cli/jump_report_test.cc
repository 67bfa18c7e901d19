#include "cli/jump_report.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/fault_injection.h"

namespace brenlo::cli {
namespace {

// Storage that runs out anywhere inside the library's checker gives the
// job's error, never a report with findings missing; once nothing fails, the
// whole report comes, on the caller's thread and on the check's own.
TEST(JumpReportTest, ExhaustedStorageIsAnErrorNotAShorterReport) {
  OperationSettings settings;
  settings.operation = Operation::kRenumber;
  // Long enough for the check to run on a thread of its own when asked to.
  std::u16string text = u"N1 GOTO 3\nN2 M30\n";
  while (text.size() < BackgroundCheck::kOwnThread) text += u"(A COMMENT LINE THAT ONLY MAKES THE TEXT LONGER)\n";
  const std::string findings =
      "a.nc:1:4: warning: missing-target: 'GOTO 3' jumps to 3, but no line carries that number: "
      "correct the target, or number the line it means 3\n";
  const std::string error =
      "there was not enough memory to check its jumps; the file was left as it was. Free some "
      "memory and try again";
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "beside the worker" : "on the caller's thread");
    for (long passes = 0;; ++passes) {
      SCOPED_TRACE("allocations that pass: " + std::to_string(passes));
      const long failedBefore = testing::FailedAllocations();
      testing::FailAllocationAfter(passes);
      JumpReport report;
      Status status = Status::Ok();
      if (background) {
        BackgroundCheck check(settings, text.c_str(), text.size(), "a.nc", Severity::kOperation);
        status = check.Wait();
        report = check.report();
      } else {
        status = CheckJumpsOf(settings, text.c_str(), "a.nc", Severity::kOperation, &report);
      }
      testing::ClearAllocationFailure();
      if (testing::FailedAllocations() == failedBefore) {
        EXPECT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(report.text, findings);
        EXPECT_EQ(report.findings, 1u);
        EXPECT_GT(passes, 0) << "no allocation of the checker failed";
        break;
      }
      EXPECT_FALSE(status.ok());
      EXPECT_EQ(status.message(), error);
    }
  }
}

}  // namespace
}  // namespace brenlo::cli
