// outside_host: a host program written the way an editor outside this tree
// writes one. It includes engine/TextEdit.h and no other header of the
// library, with the repository root as its one include path, defines
// nothing, and links the library alone (libbrenlo.so and pthread on Linux,
// the import library of Brenlo.dll on Windows). It opens its own window (on
// Windows a message-only window of its own class and its own message loop,
// on Linux a window of the library's messaging layer), runs operations the
// way an editor does, and checks what arrives at the window.
//
// Exit code 0 when every check holds; otherwise 1, after one line on stderr
// for each check that failed, naming the check, the input and what came.
//
// Everything runs on the main thread, which owns the window, except the one
// check that calls a synchronous operation from a second thread.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/TextEdit.h"

namespace {

using Text = std::basic_string<WCHAR>;

// --- What the window received ------------------------------------------

struct Received {
  UINT msg;
  WPARAM wParam;
  bool textNull;        // WM_TEXTEDIT_RESULT: lParam was null
  Text text;            // WM_TEXTEDIT_RESULT: copied while handling it
  bool callerReturned;  // had the calling thread's operation returned?
};

std::vector<Received> received;  // the window's thread only
// Set by a second thread once its operation has returned.
std::atomic<bool> callerReturned{false};

void Receive(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_TEXTEDIT_BEGIN && msg != WM_TEXTEDIT_PROGRESS && msg != WM_TEXTEDIT_RESULT) return;
  Received r{msg, wParam, false, Text(), callerReturned.load()};
  if (msg == WM_TEXTEDIT_RESULT) {
    // The text is valid only while this message is handled: copy it now.
    const WCHAR* text = reinterpret_cast<const WCHAR*>(lParam);
    r.textNull = text == nullptr;
    if (text != nullptr) r.text = text;
  }
  received.push_back(r);
}

// --- The host's window and message loop, per platform -------------------

#if defined(_WIN32)

LRESULT CALLBACK HostWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) {
    Receive(msg, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND OpenHostWindow() {
  static const bool registered = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &HostWindowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BrenloOutsideHost";
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, L"BrenloOutsideHost", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

void CloseHostWindow(HWND hwnd) { DestroyWindow(hwnd); }

// Waits up to waitMs for a message, then dispatches all that are pending
// (messages sent from other threads are handled inside PeekMessageW).
void PumpMessages(int waitMs) {
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(waitMs), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

#else

LRESULT HostWindowProcedure(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void*) {
  Receive(msg, wParam, lParam);
  return 0;
}

HWND OpenHostWindow() { return CreateHostWindow(&HostWindowProcedure, nullptr); }

void CloseHostWindow(HWND hwnd) { DestroyHostWindow(hwnd); }

void PumpMessages(int waitMs) { PumpHostMessages(waitMs); }

#endif

// Pumps until a WM_TEXTEDIT_RESULT has arrived or timeoutMs passed.
bool PumpUntilResult(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (const Received& r : received)
      if (r.msg == WM_TEXTEDIT_RESULT) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    PumpMessages(static_cast<int>(left));
  }
}

constexpr int kResultTimeoutMs = 20000;

// --- Texts and reports ---------------------------------------------------

// Library text from ASCII, whatever WCHAR is on this platform.
Text W(const char* ascii) {
  Text text;
  for (const char* p = ascii; *p != 0; ++p) text += static_cast<WCHAR>(static_cast<unsigned char>(*p));
  return text;
}

// Printable form: "N10\r\n" for N10, CR, LF; other non-ASCII as \uXXXX.
std::string Show(const Text& text) {
  std::string out = "\"";
  for (WCHAR c : text) {
    const unsigned v = static_cast<unsigned>(c);
    if (v == '\r')
      out += "\\r";
    else if (v == '\n')
      out += "\\n";
    else if (v == '\t')
      out += "\\t";
    else if (v >= 32 && v < 127)
      out += static_cast<char>(v);
    else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%04X", v);
      out += buf;
    }
  }
  return out + "\"";
}

// The names of the received messages in order, e.g. "BEGIN PROGRESS RESULT".
std::string Trace() {
  std::string out;
  for (const Received& r : received) {
    if (!out.empty()) out += ' ';
    out += r.msg == WM_TEXTEDIT_BEGIN ? "BEGIN" : r.msg == WM_TEXTEDIT_PROGRESS ? "PROGRESS" : "RESULT";
  }
  return out.empty() ? "(nothing)" : out;
}

int failures = 0;

void Fail(const std::string& check, const std::string& what) {
  ++failures;
  std::fprintf(stderr, "outside_host: FAILED %s: %s\n", check.c_str(), what.c_str());
}

// A worker that never delivers still owns its object and text, so the host
// cannot go on or unwind safely: it reports and ends the process at once.
[[noreturn]] void GiveUp(const std::string& check, const std::string& what) {
  Fail(check, what);
  std::fprintf(stderr, "outside_host: stopped after %d failed check(s)\n", failures);
  std::fflush(stderr);
  std::_Exit(1);
}

// Checks the one result that must have arrived: wParam 3, a text, `expected`.
void CheckResult(const std::string& check, const Text& input, const Text& expected) {
  int results = 0;
  for (const Received& r : received) {
    if (r.msg != WM_TEXTEDIT_RESULT) continue;
    ++results;
    if (r.wParam != TEXTEDIT_RESULT_TEXT)
      Fail(check, "WM_TEXTEDIT_RESULT came with wParam " + std::to_string(r.wParam) + ", not 3");
    if (r.textNull)
      Fail(check, "WM_TEXTEDIT_RESULT came with a null text");
    else if (r.text != expected)
      Fail(check, "input " + Show(input) + " gave " + Show(r.text) + ", expected " + Show(expected));
  }
  if (results != 1) Fail(check, std::to_string(results) + " WM_TEXTEDIT_RESULT messages, expected 1");
}

using Operation = int (CTextEdit::*)(const WCHAR*);

// --- Checks ----------------------------------------------------------------

// A null text: -1, nothing arrives, m_pText stays. Runs first, so that a
// worker started by mistake would also show in the exact traces that follow.
void CheckNullTexts(HWND hwnd) {
  struct Case {
    const char* name;
    Operation op;
  };
  static const Case kCases[] = {
      {"AddLineNo", &CTextEdit::AddLineNo},
      {"ResetLineNo", &CTextEdit::ResetLineNo},
      {"DeleteLineNo", &CTextEdit::DeleteLineNo},
      {"AddSpaceChar", &CTextEdit::AddSpaceChar},
      {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT},
      {"NormalMode", &CTextEdit::NormalMode},
      {"CompactMode", &CTextEdit::CompactMode},
      {"AddComment", &CTextEdit::AddComment},
      {"DeleteComment", &CTextEdit::DeleteComment},
      {"AddSkipChar", &CTextEdit::AddSkipChar},
      {"DeleteSkipChar", &CTextEdit::DeleteSkipChar},
      {"DeleteEmptyLine", &CTextEdit::DeleteEmptyLine},
      {"MakeUpperChar", &CTextEdit::MakeUpperChar},
      {"MakeLowerChar", &CTextEdit::MakeLowerChar},
  };
  CTextEdit edit;
  edit.SetHWnd(hwnd);
  const Text earlier = W("N10\n");
  edit.DeleteEmptyLine(earlier.c_str());  // leaves m_pText at `earlier`
  for (const Case& c : kCases) {
    const std::string check = std::string(c.name) + "(null)";
    received.clear();
    const int rc = (edit.*c.op)(nullptr);
    PumpMessages(0);
    if (rc != -1) Fail(check, "returned " + std::to_string(rc) + ", expected -1");
    if (!received.empty()) Fail(check, "the window received " + Trace() + ", expected nothing");
    if (edit.m_pText != earlier.c_str()) Fail(check, "m_pText changed");
  }
}

// Synchronous operations on the window's thread: the result has been handled
// when the call returns 0.
void CheckSynchronous(HWND hwnd) {
  struct Case {
    const char* name;
    Operation op;
    const char* input;
    const char* expected;
  };
  static const Case kCases[] = {
      {"MakeUpperChar", &CTextEdit::MakeUpperChar, "n10 g01 x-1.5 (tool change)\r\n",
       "N10 G01 X-1.5 (TOOL CHANGE)\r\n"},
      {"MakeLowerChar", &CTextEdit::MakeLowerChar, "N10 G01 X-1.5\r\nM30", "n10 g01 x-1.5\r\nm30"},
      {"DeleteEmptyLine", &CTextEdit::DeleteEmptyLine, "  N10 G01\r\n\r\n   \n\tM30  ", "N10 G01\r\nM30  "},
      {"MakeUpperChar(empty)", &CTextEdit::MakeUpperChar, "", ""},
      {"DeleteEmptyLine(empty)", &CTextEdit::DeleteEmptyLine, "", ""},
  };
  for (const Case& c : kCases) {
    CTextEdit edit;
    edit.SetHWnd(hwnd);
    const Text input = W(c.input);
    received.clear();
    const int rc = (edit.*c.op)(input.c_str());
    if (rc != 0) Fail(c.name, "returned " + std::to_string(rc) + ", expected 0");
    if (Trace() != "RESULT") Fail(c.name, "before returning it delivered " + Trace() + ", expected RESULT");
    CheckResult(c.name, input, W(c.expected));
  }
}

void NoSettings(CTextEdit&) {}

void Renumbering(CTextEdit& edit) {
  edit.InitMapTables();
  edit.SetLineNoStart(10);
  edit.SetLineNoStep(10);
  edit.SetGotoKeyWord(W("GOTO").c_str());
}

void JumpKeyword(CTextEdit& edit) {
  edit.InitMapTables();
  edit.SetGotoKeyWord(W("GOTO").c_str());
}

// Worker operations: 0 at once, nothing handled before the host pumps, then
// the messages in order and the result.
void CheckWorkers(HWND hwnd) {
  struct Case {
    const char* name;
    Operation op;
    void (*configure)(CTextEdit&);
    const char* input;
    const char* expected;
    // The sent messages in order; posted ticks are counted apart, since
    // some may come after the result.
    const char* trace;
    int postedTicks;
  };
  static const Case kCases[] = {
      {"AddLineNo", &CTextEdit::AddLineNo, &Renumbering, "N1 G00 X0\nN2 GOTO 1\nM30\n",
       "N10 G00 X0\nN20 GOTO 10\nN30 M30\n", "BEGIN PROGRESS RESULT", 0},
      {"ResetLineNo", &CTextEdit::ResetLineNo, &Renumbering, "N1 G00 X0\nN2 GOTO 1\nM30\n",
       "N10 G00 X0\nN20 GOTO 10\nN30 M30\n", "BEGIN PROGRESS RESULT", 0},
      {"DeleteLineNo", &CTextEdit::DeleteLineNo, &JumpKeyword, "N10 G01\nN20 GOTO 10\nN30 M30\n",
       "N10 G01\nGOTO 10\nM30\n", "BEGIN PROGRESS RESULT", 0},
      {"DeleteLineNo(empty)", &CTextEdit::DeleteLineNo, &JumpKeyword, "", "", "BEGIN RESULT", 0},
      {"AddSpaceChar", &CTextEdit::AddSpaceChar, &NoSettings, "N10G01X-12.5Y3\r\nM30", "N10 G01 X-12.5 Y3\r\nM30 ",
       "RESULT", 0},
      {"CompactMode", &CTextEdit::CompactMode, &NoSettings, "  N10 G01  X5 (TOOL  CHANGE) \r\n\tM30 \r\n",
       "N10G01X5(TOOL  CHANGE)\r\nM30\r\n", "RESULT", 0},
      {"NormalMode", &CTextEdit::NormalMode, &NoSettings, "G01X10", "G01\tX10\t", "RESULT", 4},
  };
  for (const Case& c : kCases) {
    CTextEdit edit;
    edit.SetHWnd(hwnd);
    c.configure(edit);
    const Text input = W(c.input);
    received.clear();
    const int rc = (edit.*c.op)(input.c_str());
    if (rc != 0) Fail(c.name, "returned " + std::to_string(rc) + ", expected 0");
    // The worker waits for this thread to handle its sends, and posts are
    // only queued, so nothing can have been handled yet.
    if (!received.empty()) Fail(c.name, "handled " + Trace() + " before the host pumped");
    if (edit.m_pText != input.c_str()) Fail(c.name, "m_pText is not the text passed");
    if (!PumpUntilResult(kResultTimeoutMs)) GiveUp(c.name, "no WM_TEXTEDIT_RESULT within 20 s; received " + Trace());
    PumpMessages(0);  // posted ticks still queued behind the result
    int ticks = 0;
    std::vector<Received> sent;
    for (const Received& r : received) {
      if (c.postedTicks > 0 && r.msg == WM_TEXTEDIT_PROGRESS)
        ++ticks;
      else
        sent.push_back(r);
    }
    if (ticks != c.postedTicks)
      Fail(c.name, std::to_string(ticks) + " posted ticks, expected " + std::to_string(c.postedTicks));
    received.swap(sent);
    if (Trace() != c.trace) Fail(c.name, "received " + Trace() + ", expected " + c.trace);
    CheckResult(c.name, input, W(c.expected));

    if (c.op == &CTextEdit::AddLineNo) {
      // The host looks old numbers up after the run, also in a copy, whose
      // tables are its own.
      CTextEdit copy(edit);
      copy.InitMapTables();
      if (edit.FindLineMapLineNo(1) != 10 || edit.FindLineMapLineNo(2) != 20)
        Fail("AddLineNo line map", "old 1 and 2 map to " + std::to_string(edit.FindLineMapLineNo(1)) + " and " +
                                       std::to_string(edit.FindLineMapLineNo(2)) + ", expected 10 and 20");
      if (copy.FindLineMapLineNo(1) != -1) Fail("AddLineNo line map", "InitMapTables on a copy left old 1 in it");
    }
  }
}

// A synchronous operation called on another thread delivers through the
// cross-thread send and returns only after the window's thread handled it.
void CheckSynchronousFromAnotherThread(HWND hwnd) {
  const char* check = "MakeUpperChar(other thread)";
  CTextEdit edit;
  edit.SetHWnd(hwnd);
  const Text input = W("g01 x1\n");
  received.clear();
  callerReturned = false;
  int rc = -2;
  std::thread caller([&] {
    rc = edit.MakeUpperChar(input.c_str());
    callerReturned = true;
  });
  if (!PumpUntilResult(kResultTimeoutMs)) GiveUp(check, "no WM_TEXTEDIT_RESULT within 20 s");
  caller.join();
  if (rc != 0) Fail(check, "returned " + std::to_string(rc) + ", expected 0");
  if (received.back().callerReturned) Fail(check, "the call returned before the window handled the result");
  CheckResult(check, input, W("G01 X1\n"));
}

// Without a window, or with a destroyed one, operations go on and return
// their usual codes; nothing arrives anywhere.
void CheckWithoutWindow() {
  HWND destroyed = OpenHostWindow();
  CloseHostWindow(destroyed);
  const struct {
    const char* name;
    HWND hwnd;
  } kWindows[] = {{"no window", nullptr}, {"destroyed window", destroyed}};
  const struct {
    const char* name;
    Operation op;
  } kOps[] = {
      {"MakeUpperChar", &CTextEdit::MakeUpperChar},
      {"DeleteEmptyLine", &CTextEdit::DeleteEmptyLine},
      {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT},
  };
  const Text input = W("n10 g01x1\n\n");
  for (const auto& w : kWindows) {
    for (const auto& o : kOps) {
      const std::string check = std::string(o.name) + "(" + w.name + ")";
      CTextEdit edit;
      edit.SetHWnd(w.hwnd);
      received.clear();
      const int rc = (edit.*o.op)(input.c_str());
      PumpMessages(0);
      if (rc != 0) Fail(check, "returned " + std::to_string(rc) + ", expected 0");
      if (!received.empty()) Fail(check, "the host's window received " + Trace());
    }
  }
}

}  // namespace

int main() {
  HWND hwnd = OpenHostWindow();
  if (hwnd == nullptr) {
    std::fprintf(stderr, "outside_host: could not create the host window\n");
    return 1;
  }
  CheckNullTexts(hwnd);
  CheckSynchronous(hwnd);
  CheckWorkers(hwnd);
  CheckSynchronousFromAnotherThread(hwnd);
  CheckWithoutWindow();
  CloseHostWindow(hwnd);
  if (failures != 0) {
    std::fprintf(stderr, "outside_host: %d check(s) failed\n", failures);
    return 1;
  }
  std::printf("outside_host: every check passed\n");
  return 0;
}
