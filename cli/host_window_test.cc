#include "cli/host_window.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/host_window_cases.h"
#include "cli/progress.h"

namespace brenlo::cli {
namespace {

using namespace test_cases;

// Every operation, on one window one after another: the result the sink
// took, once, and stale ticks of one run never reach the next.
TEST(HostWindowTest, EveryOperationDeliversItsResultOnce) {
  HostWindow host;
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.operation));
    CopySink sink;
    CountingProgress progress;
    Status status = host.Run(Settings(c.operation), kInput.c_str(), kInput.size(), LinesOf(kInput), &progress, sink);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(Shown(sink.result), Shown(c.output));
    EXPECT_EQ(sink.calls, 1);
    const bool numbering = SendsProgress(c.operation);
    EXPECT_EQ(progress.begins, numbering ? 1 : 0);
    EXPECT_EQ(progress.ticks, numbering ? 2 : 0);  // 4 lines: ticks after lines 1 and 3
  }
}

// The bar's count of the ticks to come matches what the workers send, so a
// bar reaches its last step exactly when the work is done.
TEST(HostWindowTest, ProgressTicksAreTheCountTheBarExpects) {
  HostWindow host;
  for (const std::size_t lines : {1u, 2u, 99u, 100u, 101u, 250u, 10000u}) {
    SCOPED_TRACE(lines);
    std::u16string text;
    for (std::size_t i = 0; i < lines; ++i) text += u"N1 G00\n";
    for (Operation op : {Operation::kRenumber, Operation::kDeleteNumbers}) {
      CopySink sink;
      CountingProgress progress;
      ASSERT_TRUE(host.Run(Settings(op), text.c_str(), text.size(), LinesOf(text), &progress, sink).ok());
      EXPECT_EQ(static_cast<std::size_t>(progress.ticks), ProgressBar::ExpectedTicks(lines));
    }
  }
}

}  // namespace
}  // namespace brenlo::cli
