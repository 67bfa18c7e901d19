// Protocol behaviour that needs the library's worker bookkeeping to observe
// (Linux suite): operations without a window, or with one that is gone.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/worker_count.h"
#include "tests/support/operations.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

TEST(ProtocolLinuxTest, WithoutAWindowEveryOperationReturnsItsUsualCode) {
  const Text text = T("N10 G01 X5\nGOTO 10\n");
  // The objects must outlive their workers, which run until they are done.
  std::vector<std::unique_ptr<CTextEdit>> objects;
  for (const OperationCase& c : kOperations) {
    SCOPED_TRACE(c.name);
    for (bool destroyed : {false, true}) {
      SCOPED_TRACE(destroyed ? "destroyed window" : "null window");
      RecordingHost host;
      objects.push_back(std::make_unique<CTextEdit>());
      CTextEdit& edit = *objects.back();
      edit.SetGotoKeyWord(T("GOTO").c_str());
      if (destroyed) {
        edit.SetHWnd(host.hwnd());
        host.Destroy();
      }
      EXPECT_EQ((edit.*c.op)(text.c_str()), 0);
    }
  }
  EXPECT_TRUE(brenlo::testing::WaitForWorkersIdle(20000)) << "a worker never ended";
}

}  // namespace
}  // namespace brenlo::test
