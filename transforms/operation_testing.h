// Test helpers of the transforms' suites: run one whole-text operation
// against a RecordingHost and check what every operation owes its host (one
// WM_TEXTEDIT_RESULT, wParam 3, a text that is never null, no BEGIN), and a
// generator of pseudo-random program texts for the round-trip properties.
//
// Use on the thread that owns the host's window.
#ifndef BRENLO_TRANSFORMS_OPERATION_TESTING_H_
#define BRENLO_TRANSFORMS_OPERATION_TESTING_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {

using Operation = int (CTextEdit::*)(const WCHAR*);

struct NamedOperation {
  const char* name;
  Operation op;
};

// Every whole-text operation of the block transforms, for tests that check
// what all of them share.
inline const NamedOperation kTransformOperations[] = {
    {"AddComment", &CTextEdit::AddComment},           {"DeleteComment", &CTextEdit::DeleteComment},
    {"AddSkipChar", &CTextEdit::AddSkipChar},         {"DeleteSkipChar", &CTextEdit::DeleteSkipChar},
    {"AddSpaceChar", &CTextEdit::AddSpaceChar},       {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT},
    {"NormalMode", &CTextEdit::NormalMode},           {"CompactMode", &CTextEdit::CompactMode},
    {"MakeUpperChar", &CTextEdit::MakeUpperChar},     {"MakeLowerChar", &CTextEdit::MakeLowerChar},
    {"DeleteEmptyLine", &CTextEdit::DeleteEmptyLine},
};

// The one WM_TEXTEDIT_RESULT the host recorded, checked for wParam 3 and a
// non-null text; "" when there is not exactly one.
inline Text OnlyResult(const RecordingHost& host) {
  EXPECT_EQ(host.results(), 1) << host.Trace();
  EXPECT_EQ(host.Count(WM_TEXTEDIT_BEGIN), 0) << host.Trace();
  for (const Message& m : host.messages()) {
    if (m.msg != WM_TEXTEDIT_RESULT) continue;
    EXPECT_EQ(m.wParam, WPARAM{TEXTEDIT_RESULT_TEXT});
    EXPECT_FALSE(m.textNull);
    return host.results() == 1 ? m.text : Text();
  }
  return Text();
}

// Calls a synchronous operation, which must have had its result handled
// when it returns 0, and returns that result.
inline Text RunSynchronous(CTextEdit& edit, RecordingHost& host, Operation op, const Text& input) {
  host.Clear();
  EXPECT_EQ((edit.*op)(input.c_str()), 0);
  EXPECT_EQ(host.Trace(), "RESULT");
  return OnlyResult(host);
}

// Starts a worker operation and pumps until its result and `ticks` progress
// messages have come. Every tick is posted before the result is sent, so the
// ticks still queued then are dispatched by the final drain: a surplus tick
// is counted too.
inline Text RunToResult(CTextEdit& edit, RecordingHost& host, Operation op, const Text& input, int ticks = 0) {
  host.Clear();
  EXPECT_EQ((edit.*op)(input.c_str()), 0);
  EXPECT_TRUE(host.PumpUntil([&] { return host.results() > 0 && host.Count(WM_TEXTEDIT_PROGRESS) >= ticks; }))
      << host.Trace();
  while (host.PumpPending(0) > 0) {
  }
  return OnlyResult(host);
}

// A fixed sequence of texts of up to `maxLength` characters drawn from
// `alphabet` (UTF-8), the same on every run.
inline std::vector<Text> RandomTexts(const char* alphabet, int count, int maxLength) {
  const Text letters = T(alphabet);
  std::vector<Text> texts;
  std::uint32_t state = 0x9E3779B9u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int i = 0; i < count; ++i) {
    Text text;
    const std::uint32_t length = next() % static_cast<std::uint32_t>(maxLength + 1);
    for (std::uint32_t k = 0; k < length; ++k) text.push_back(letters[next() % letters.size()]);
    texts.push_back(text);
  }
  return texts;
}

// A window-owning host and an object that reports to it.
class TransformTest : public ::testing::Test {
 protected:
  TransformTest() { edit_.SetHWnd(host_.hwnd()); }

  RecordingHost host_;
  CTextEdit edit_;
};

}  // namespace brenlo::test

#endif  // BRENLO_TRANSFORMS_OPERATION_TESTING_H_
