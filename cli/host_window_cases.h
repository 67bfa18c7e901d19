// The cases both HostWindow suites run: every operation on one small
// program and its exact result, and the sink and listener they use. Shared
// by host_window_test.cc (every platform) and host_window_fault_test.cc
// (Linux, where the library's allocation hooks are reachable).
#ifndef BRENLO_CLI_HOST_WINDOW_CASES_H_
#define BRENLO_CLI_HOST_WINDOW_CASES_H_

#include <string>

#include "cli/host_window.h"
#include "tests/support/text.h"

namespace brenlo::cli::test_cases {

// The result, readable in a failure message.
inline std::string Shown(const std::u16string& text) {
  return brenlo::test::Show(brenlo::test::Text(text.begin(), text.end()));
}

class CopySink : public ResultSink {
 public:
  Status Take(const char16_t* text, std::size_t length) override {
    result.assign(text, length);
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

inline std::size_t LinesOf(const std::u16string& text) {
  std::size_t lines = !text.empty() && text.back() != u'\n' ? 1 : 0;
  for (char16_t c : text) lines += c == u'\n';
  return lines;
}

// The library's own reading (--literal): these suites are about the window
// and its messages, whose outputs they pin, not about the reading.
inline OperationSettings Settings(Operation op) {
  OperationSettings s;
  s.operation = op;
  s.literal = true;
  s.skipFirst = false;
  s.control = Control::kFanuc;
  return s;
}

inline const char kNoResult[] =
    "the operation ended without a result, most likely for lack of memory; the file was left as "
    "it was. Free some memory and try again";

struct Case {
  Operation operation;
  std::u16string output;
};

inline const std::u16string kInput = u"N5 G01X1\nN7 GOTO 5\n\n  (a)\n";

inline const Case kCases[] = {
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

}  // namespace brenlo::cli::test_cases

#endif  // BRENLO_CLI_HOST_WINDOW_CASES_H_
