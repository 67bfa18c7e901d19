#include "cli/host_window.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/progress.h"
#include "engine/fault_injection.h"
#include "engine/worker_count.h"
#include "tests/support/text.h"

namespace brenlo::cli {
namespace {

using brenlo::test::Show;

class CopySink : public ResultSink {
 public:
  Status Take(const char16_t* text) override {
    result = text;
    ++calls;
    return Status::Ok();
  }
  std::u16string result;
  int calls = 0;
};

class CountingProgress : public ProgressListener {
 public:
  void OnBegin() override { ++begins; }
  void OnTick() override { ++ticks; }
  int begins = 0;
  int ticks = 0;
};

std::size_t LinesOf(const std::u16string& text) {
  std::size_t lines = !text.empty() && text.back() != u'\n' ? 1 : 0;
  for (char16_t c : text) lines += c == u'\n';
  return lines;
}

// The library's own reading (--literal): this suite is about the window and
// its messages, whose outputs it pins, not about the reading.
OperationSettings Settings(Operation op) {
  OperationSettings s;
  s.operation = op;
  s.literal = true;
  s.skipFirst = false;
  s.control = Control::kFanuc;
  return s;
}

const char kNoResult[] =
    "the operation ended without a result, most likely for lack of memory; the file was left as "
    "it was. Free some memory and try again";

struct Case {
  Operation operation;
  std::u16string output;
};

const std::u16string kInput = u"N5 G01X1\nN7 GOTO 5\n\n  (a)\n";

const Case kCases[] = {
    // First: NormalMode posts ticks that may wait behind its result; the
    // renumbering after it must not count them.
    {Operation::kTab, u"N5 G01\tX1\nN7 GOTO 5\n\n  (a)\n"},
    {Operation::kRenumber, u"N10 G01X1\nN20 GOTO 10\nN30 \nN40   (a)\n"},
    {Operation::kDeleteNumbers, u"N5 G01X1\nGOTO 5\n\n  (a)\n"},
    {Operation::kComment, u"(N5 G01X1)\n(N7 GOTO 5)\n()\n(  (a))\n"},
    {Operation::kUncomment, u"N5 G01X1\nN7 GOTO 5\n\n  a\n"},
    {Operation::kSkip, u"/N5 G01X1\n/N7 GOTO 5\n/\n/  (a)\n"},
    {Operation::kUnskip, kInput},
    {Operation::kSpace, u"N5 G01 X1\nN7 GOTO 5\n\n  (a)\n"},
    {Operation::kCompact, u"N5G01X1\nN7GOTO5\n\n(a)\n"},
    {Operation::kUpper, u"N5 G01X1\nN7 GOTO 5\n\n  (A)\n"},
    {Operation::kLower, u"n5 g01x1\nn7 goto 5\n\n  (a)\n"},
    {Operation::kDeleteEmpty, u"N5 G01X1\nN7 GOTO 5\n(a)\n"},
};

// Every operation, on one window one after another: the result the sink
// took, once, and stale ticks of one run never reach the next.
TEST(HostWindowTest, EveryOperationDeliversItsResultOnce) {
  HostWindow host;
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.operation));
    CopySink sink;
    CountingProgress progress;
    Status status = host.Run(Settings(c.operation), kInput.c_str(), LinesOf(kInput), &progress, sink);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(Show(sink.result), Show(c.output));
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
      ASSERT_TRUE(host.Run(Settings(op), text.c_str(), LinesOf(text), &progress, sink).ok());
      EXPECT_EQ(static_cast<std::size_t>(progress.ticks), ProgressBar::ExpectedTicks(lines));
    }
  }
}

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
      Status status = host.Run(Settings(c.operation), kInput.c_str(), LinesOf(kInput), nullptr, sink);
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
        EXPECT_EQ(Show(sink.result), Show(c.output));
        whole = true;  // every allocation of the operation has been failed once
      }
    }
    EXPECT_TRUE(whole) << "no pass ran without a failure";
    EXPECT_GT(failures, 0) << "the operation allocates, so some pass must fail";
  }
}

}  // namespace
}  // namespace brenlo::cli
