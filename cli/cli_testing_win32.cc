// The platform part of the command-line test harness on Windows:
// CreateProcessW with anonymous pipes, read and written by threads of their
// own so that neither side waits for the other.

#include "cli/cli_testing_win32.h"

#include <algorithm>
#include <thread>

#include "cli/cli_testing.h"
#include "cli/win32_text.h"

namespace brenlo::test {

namespace {

// Closes a handle when the scope ends.
struct Owned {
  HANDLE h = nullptr;
  Owned() = default;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null; folding it into null lets
  // callers test one value and keeps Close from touching it.
  explicit Owned(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Owned() { Close(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  void Close() {
    if (h != nullptr) CloseHandle(h);
    h = nullptr;
  }
};

// An anonymous pipe with one end the child inherits.
bool MakePipe(Owned* read, Owned* write, bool childReads) {
  // Both ends start out inheritable, since CreatePipe takes one setting for the pair; the end that
  // stays here loses the flag below.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &inherit, 0)) return false;
  read->h = r;
  write->h = w;
  // If the child inherited our end too, it would hold a write end of its own stdin and never read
  // an end of file there, even after we close ours.
  return SetHandleInformation(childReads ? w : r, HANDLE_FLAG_INHERIT, 0) != 0;
}

HANDLE OpenInherited(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Appends until ReadFile fails, which on a pipe happens once the last write handle is closed, in
// whichever process holds it. `into` belongs to this thread until it is joined.
void Drain(HANDLE h, std::string* into) {
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) into->append(buf, n);
}

// Starts the program with the given standard handles, inheritable.
HANDLE Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder, DWORD flags,
             HANDLE in, HANDLE out, HANDLE err) {
  // CreateProcessW may write into its command line, so it gets a mutable string of its own.
  std::wstring commandLine = CommandLine(program, args);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION info = {};
  // Handle inheritance must be on for the three standard handles to reach the child. It passes on
  // every inheritable handle of this process, not just those three.
  if (!CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                      Wide(folder).c_str(), &startup, &info)) {
    ADD_FAILURE() << "CreateProcessW " << program << ": error " << GetLastError();
    return nullptr;
  }
  // Only the process handle goes to the caller, who closes it.
  CloseHandle(info.hThread);
  return info.hProcess;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  // The failure is recorded without stopping, so callers go on with whatever ToWide left in
  // `wide`.
  if (!cli::ToWide(utf8, &wide)) ADD_FAILURE() << "not UTF-8: " << Printable(utf8);
  return wide;
}

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& args) {
  // The program's own name is split at quotes only.
  std::wstring line = L"\"" + Wide(program) + L"\"";
  for (const std::string& arg : args) {
    const std::wstring a = Wide(arg);
    line += L' ';
    // An empty argument has to take the quoted path: without quotes it would vanish from the split
    // line.
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      line += a;
      continue;
    }
    // Backslashes count only in front of a quote: there they are doubled,
    // and the quote escaped.
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : a) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      // For a\"b the one pending backslash becomes 2 * 1 + 1 = 3: two that read as one, and one
      // that escapes the quote. In front of any other character the count stays as it was.
      line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled too; otherwise the
    // last one would escape it and the argument would run on.
    line.append(2 * backslashes, L'\\');
    line += L'"';
  }
  return line;
}

HANDLE StartQuietly(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                    DWORD flags) {
  Owned in(OpenInherited("NUL", GENERIC_READ, OPEN_EXISTING));
  Owned out(OpenInherited("NUL", GENERIC_WRITE, OPEN_EXISTING));
  if (in.h == nullptr || out.h == nullptr) {
    ADD_FAILURE() << "NUL cannot be opened: error " << GetLastError();
    return nullptr;
  }
  // Both handles close when this returns; the child keeps its inherited copies. Its stdout and
  // stderr share one handle.
  return Start(program, args, folder, flags, in.h, out.h, out.h);
}

std::string ProgramPath(const std::string& configured) {
  // A path with a separator is used as given; a bare name is looked for beside the running test
  // executable.
  if (configured.find_first_of("\\/") != std::string::npos) return configured;
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // On truncation the call returns the full buffer size, so only a smaller value means the path
    // fitted. The buffer grows from 260 to 520 units and so on.
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  const std::string path = Utf8Of(std::filesystem::path(self).parent_path() / FsPath(configured));
  return path;
}

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const Launch& launch) {
  if (launch.unprivileged || launch.fileSizeLimit != 0 || launch.addressSpaceLimit != 0) {
    ADD_FAILURE() << "the launch asks for POSIX limits or users, which Windows has not";
    return {};
  }
  Owned inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (!MakePipe(&inRead, &inWrite, true) || !MakePipe(&outRead, &outWrite, false) ||
      !MakePipe(&errRead, &errWrite, false)) {
    ADD_FAILURE() << "CreatePipe: error " << GetLastError();
    return {};
  }
  Owned stdinFile, stdoutFile;
  HANDLE in = inRead.h, out = outWrite.h;
  if (!launch.stdinPath.empty()) {
    stdinFile.h = OpenInherited(launch.stdinPath, GENERIC_READ, OPEN_EXISTING);
    in = stdinFile.h;
  }
  if (!launch.stdoutPath.empty()) {
    // OPEN_EXISTING neither creates nor truncates: the file must be there already, and output
    // overwrites it from the start.
    stdoutFile.h = OpenInherited(launch.stdoutPath, GENERIC_WRITE, OPEN_EXISTING);
    out = stdoutFile.h;
  }
  // These handles were stored directly, not through Owned's converting constructor, so a failed
  // open still shows as INVALID_HANDLE_VALUE here.
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "the launch's files cannot be opened: error " << GetLastError();
    return {};
  }
  Owned process(Start(program, args, folder, 0, in, out, errWrite.h));
  // The child has its ends now; without closing ours the reads below would
  // never see the pipes end.
  inRead.Close();
  outWrite.Close();
  errWrite.Close();
  stdinFile.Close();
  stdoutFile.Close();
  Outcome outcome;
  if (process.h == nullptr) return outcome;
  // Both readers run before any input is written: a child blocked on a full output pipe would stop
  // reading its input, and the write below would block in turn.
  std::thread outReader(Drain, outRead.h, &outcome.out);
  std::thread errReader(Drain, errRead.h, &outcome.err);
  std::size_t written = 0;
  while (written < launch.input.size()) {
    DWORD n = 0;
    // The cap of 1 MiB a write keeps the cast to DWORD lossless for input of any size.
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(launch.input.size() - written, 1 << 20));
    if (!WriteFile(inWrite.h, launch.input.data() + written, ask, &n, nullptr)) break;  // the child stopped reading
    written += n;
  }
  // This is the child's end of input; a child that reads to the end would otherwise never exit,
  // and the wait below would not return.
  inWrite.Close();
  WaitForSingleObject(process.h, INFINITE);
  // The readers write into `outcome`, so both must be joined before it is returned.
  outReader.join();
  errReader.join();
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  // Codes from 0x80000000 up turn negative: 0xC0000005 gives -1073741819.
  outcome.status = static_cast<int>(code);
  return outcome;
}

// The caller gets the read end as an integer and must close it and join `writer`. On failure it
// returns -1 and leaves `writer` untouched. The thread holds its own copy of the content.
std::intptr_t FeedingPipe(const std::string& content, std::thread* writer) {
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) {
    ADD_FAILURE() << "CreatePipe: error " << GetLastError();
    return -1;
  }
  *writer = std::thread([w, content] {
    std::size_t done = 0;
    while (done < content.size()) {
      DWORD n = 0;
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
      // Fails once the read end is closed, so a reader that stops early ends the thread instead of
      // blocking it.
      if (!WriteFile(w, content.data() + done, ask, &n, nullptr)) break;
      done += n;
    }
    CloseHandle(w);
  });
  return reinterpret_cast<std::intptr_t>(r);
}

}  // namespace brenlo::test
