// The operations of the C interface: which member or worker of CTextEdit
// each one runs (run.h runs it), the sinks that hand its result to the host
// as UTF-8 or UTF-16, and the entry points, two per operation.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "capi/c_interface.h"
#include "capi/handle.h"
#include "capi/run.h"
#include "capi/text_input.h"
#include "capi/utf.h"
#include "engine/allocation.h"
#include "engine/text_scan.h"
#include "lineno/workers.h"
#include "transforms/workers.h"

namespace {

using brenlo::capi::Judge;
using brenlo::capi::Operation;

// A worker procedure run on the calling thread, as a launcher would start
// it: its sends reach the calling thread's window at once.
template <unsigned (*Proc)(void*)>
int RunHere(CTextEdit& edit, const WCHAR* text) {
  edit.m_pText = text;
  return static_cast<int>(Proc(&edit));
}

const Operation kRenumber{"renumber", "renumber the text", true, false, &RunHere<LineNoThreadProc>, Judge::kJumps};
const Operation kDeleteNumbers{
    "delete_numbers", "delete the line numbers", true, false, &RunHere<DeleteLineNoThreadProc>, Judge::kJumpsDeleting};
const Operation kComment{
    "comment",       "comment the lines", false, false, [](CTextEdit& e, const WCHAR* t) { return e.AddComment(t); },
    Judge::kComments};
const Operation kUncomment{
    "uncomment", "uncomment the lines", false, false, [](CTextEdit& e, const WCHAR* t) { return e.DeleteComment(t); },
    Judge::kNone};
const Operation kSkip{"skip",
                      "put in the block-skip marks",
                      false,
                      false,
                      [](CTextEdit& e, const WCHAR* t) { return e.AddSkipChar(t); },
                      Judge::kNone};
const Operation kUnskip{"unskip",
                        "take out the block-skip marks",
                        false,
                        false,
                        [](CTextEdit& e, const WCHAR* t) { return e.DeleteSkipChar(t); },
                        Judge::kNone};
const Operation kSpace{
    "space",     "space the words", false, false, [](CTextEdit& e, const WCHAR* t) { return e.AddSpaceChar_NOMT(t); },
    Judge::kNone};
// NormalMode posts a tick per token: run here, they would pile up in this
// thread's queue until the result, so the worker runs on its own thread.
const Operation kTab{"tab",
                     "put tabs between the words",
                     false,
                     true,
                     [](CTextEdit& e, const WCHAR* t) { return e.NormalMode(t); },
                     Judge::kNone};
const Operation kCompact{"compact", "compact the text", false, false, &RunHere<CompactModeThreadProc>, Judge::kNone};
const Operation kUpper{"upper",
                       "turn the text into upper case",
                       false,
                       false,
                       [](CTextEdit& e, const WCHAR* t) { return e.MakeUpperChar(t); },
                       Judge::kNone};
const Operation kLower{"lower",
                       "turn the text into lower case",
                       false,
                       false,
                       [](CTextEdit& e, const WCHAR* t) { return e.MakeLowerChar(t); },
                       Judge::kNone};
const Operation kDeleteEmpty{"delete_empty",
                             "delete the empty lines",
                             false,
                             false,
                             [](CTextEdit& e, const WCHAR* t) { return e.DeleteEmptyLine(t); },
                             Judge::kNone};

struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};

// A result block the host releases with brenlo_text_free: malloc'd, after
// the library's allocation check.
template <typename Unit>
std::unique_ptr<Unit[], FreeBlock> NewResult(std::size_t units) {
  brenlo::CheckAllocation();
  void* block = std::malloc(units * sizeof(Unit));
  if (block == nullptr) throw std::bad_alloc();
  return std::unique_ptr<Unit[], FreeBlock>(static_cast<Unit*>(block));
}

// The result as UTF-8, with a NUL after it.
class Utf8Sink final : public brenlo::capi::ResultSink {
 public:
  bool Take(const WCHAR* text, brenlo::capi::TextFault* fault) override {
    std::size_t bytes = 0;
    std::size_t units = 0;
    if (!brenlo::capi::MeasureUtf8(text, &bytes, &units, fault)) return false;
    block_ = NewResult<char>(bytes + 1);
    *brenlo::capi::WriteUtf8(text, units, block_.get()) = 0;
    length_ = bytes;
    return true;
  }
  std::unique_ptr<char[], FreeBlock> block_;
  std::size_t length_ = 0;
};

// The result as UTF-16, with a NUL after it.
class Utf16Sink final : public brenlo::capi::ResultSink {
 public:
  bool Take(const WCHAR* text, brenlo::capi::TextFault*) override {
    const std::size_t units = brenlo::TextLength(text);
    block_ = NewResult<std::uint16_t>(units + 1);
    std::memcpy(block_.get(), text, (units + 1) * sizeof(std::uint16_t));
    length_ = units;
    return true;
  }
  std::unique_ptr<std::uint16_t[], FreeBlock> block_;
  std::size_t length_ = 0;
};

// One entry point: the checks, the host's text into library text, the run,
// and on BRENLO_OK the result handed over. `Sink` fits `Unit`.
template <typename Sink, typename Unit>
brenlo_status Run(brenlo_handle* handle, const Operation& op, const char* function, const Unit* text,
                  std::size_t length, Unit** out, std::size_t* outLength) {
  if (out != nullptr) *out = nullptr;
  if (outLength != nullptr) *outLength = 0;
  return brenlo::capi::Guarded(handle, op.doing, [&](brenlo_handle& h) {
    brenlo_status status = BRENLO_OK;
    brenlo::capi::Text input;
    if (!brenlo::capi::BeginTextCall(h, function, text, length, out != nullptr && outLength != nullptr, &input,
                                     &status))
      return status;
    if (op.judge != Judge::kNone) {
      if (op.judge != Judge::kComments) brenlo::capi::DeclareShownForms(h, input.c_str());
      status = brenlo::capi::JudgeText(h, op.judge, function, input.c_str());
      if (status != BRENLO_OK) return status;
    }
    Sink sink;
    status = brenlo::capi::RunOperation(h, op, input.c_str(), sink);
    if (status == BRENLO_OK) {
      *outLength = sink.length_;
      *out = sink.block_.release();
    }
    return status;
  });
}

}  // namespace

// Each operation's two entry points.
#define BRENLO_OPERATION_ENTRY_POINTS(name, operation)                                                            \
  brenlo_status brenlo_##name##_utf8(brenlo_handle* handle, const char* text, size_t length, char** out,          \
                                     size_t* out_length) {                                                        \
    return Run<Utf8Sink>(handle, operation, "brenlo_" #name "_utf8", text, length, out, out_length);              \
  }                                                                                                               \
  brenlo_status brenlo_##name##_utf16(brenlo_handle* handle, const uint16_t* text, size_t length, uint16_t** out, \
                                      size_t* out_length) {                                                       \
    return Run<Utf16Sink>(handle, operation, "brenlo_" #name "_utf16", text, length, out, out_length);            \
  }

extern "C" {

BRENLO_OPERATION_ENTRY_POINTS(renumber, kRenumber)
BRENLO_OPERATION_ENTRY_POINTS(delete_numbers, kDeleteNumbers)
BRENLO_OPERATION_ENTRY_POINTS(comment, kComment)
BRENLO_OPERATION_ENTRY_POINTS(uncomment, kUncomment)
BRENLO_OPERATION_ENTRY_POINTS(skip, kSkip)
BRENLO_OPERATION_ENTRY_POINTS(unskip, kUnskip)
BRENLO_OPERATION_ENTRY_POINTS(space, kSpace)
BRENLO_OPERATION_ENTRY_POINTS(tab, kTab)
BRENLO_OPERATION_ENTRY_POINTS(compact, kCompact)
BRENLO_OPERATION_ENTRY_POINTS(upper, kUpper)
BRENLO_OPERATION_ENTRY_POINTS(lower, kLower)
BRENLO_OPERATION_ENTRY_POINTS(delete_empty, kDeleteEmpty)

void brenlo_text_free(void* text) { std::free(text); }

}  // extern "C"
