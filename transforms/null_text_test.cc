#include <gtest/gtest.h>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

// A null text is refused before anything happens: no thread starts, so no
// message can come later either.
TEST(NullTextTest, EveryOperationRefusesItAndSendsNothing) {
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  const Text earlier = T("G01");
  for (const NamedOperation& o : kTransformOperations) {
    SCOPED_TRACE(o.name);
    edit.m_pText = earlier.c_str();
    EXPECT_EQ((edit.*o.op)(nullptr), -1);
    EXPECT_EQ(edit.m_pText, earlier.c_str());
    EXPECT_EQ(host.PumpPending(0), 0);
    EXPECT_EQ(host.Trace(), "");
  }
}

}  // namespace
}  // namespace brenlo::test
