#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "cli/standard_error.h"
#include "cli/win32_text.h"

namespace brenlo::cli {

namespace {

HANDLE StandardError() { return GetStdHandle(STD_ERROR_HANDLE); }

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

// The units of a console write are characters; WriteConsoleW takes a
// limited amount at once.
constexpr std::size_t kConsoleChunk = 16 * 1024;

void WriteConsoleText(HANDLE h, const std::wstring& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    const DWORD ask = static_cast<DWORD>(std::min(text.size() - done, kConsoleChunk));
    if (!WriteConsoleW(h, text.data() + done, ask, &wrote, nullptr) || wrote == 0) return;
    done += wrote;
  }
}

void WriteBytes(HANDLE h, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    if (!WriteFile(h, text.data() + done, static_cast<DWORD>(text.size() - done), &wrote, nullptr) || wrote == 0) {
      return;
    }
    done += wrote;
  }
}

}  // namespace

void WriteStandardError(std::string_view text) {
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  const HANDLE h = StandardError();
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  std::wstring wide;
  if (IsConsole(h) && ToWide(text, &wide)) {
    WriteConsoleText(h, wide);
  } else {
    WriteBytes(h, text);
  }
}

bool StandardErrorIsTerminal() {
  const HANDLE h = StandardError();
  return h != nullptr && h != INVALID_HANDLE_VALUE && IsConsole(h);
}

}  // namespace brenlo::cli
