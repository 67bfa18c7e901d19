// Text at the Windows system calls: the host keeps paths, arguments and
// messages in UTF-8, and the W functions take and give UTF-16. Windows only.
//
// Pure functions; any thread.
#ifndef BRENLO_CLI_WIN32_TEXT_H_
#define BRENLO_CLI_WIN32_TEXT_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace brenlo::cli {

// UTF-8 to UTF-16. False (and `*out` unspecified) when `utf8` is not valid
// UTF-8.
bool ToWide(std::string_view utf8, std::wstring* out);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view wide);

// The system's text for a Win32 error code, without the closing period and
// line end: "The process cannot access the file because ...".
std::string SystemMessage(DWORD code);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_WIN32_TEXT_H_
