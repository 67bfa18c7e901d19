// Test harness of the command-line host: a temporary folder for a test's
// files (TestFolder), and the fixture of the end-to-end tests (CliTest),
// which runs the built binary in such a folder, feeds its standard input,
// and gives back what a user sees: standard output and standard error byte
// for byte, and the exit status; the folder's files can be written, read and
// listed before and after.
//
// Names and paths are UTF-8 on every platform. Starting a program and
// feeding a pipe differ between platforms: cli_testing_posix.cc forks and
// executes, cli_testing_win32.cc uses CreateProcessW and anonymous pipes;
// CMake picks one. The rest is shared.
//
// Each test gets a fresh folder, removed afterwards. CliTest::Run executes
// the binary named by BRENLO_CLI_PATH, which the e2e test's build defines
// (a relative name is looked for beside the test program); it may be called
// any number of times in a test, from the test's thread.
#ifndef BRENLO_CLI_CLI_TESTING_H_
#define BRENLO_CLI_CLI_TESTING_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace brenlo::test {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

struct Launch {
  std::string input;       // written to standard input
  std::string stdinPath;   // instead: standard input opened from this file
  std::string stdoutPath;  // instead of a pipe: standard output to this file
  // POSIX only; the Windows harness fails a test that sets them.
  bool unprivileged = false;            // as root, run as nobody (permissions apply)
  std::uint64_t fileSizeLimit = 0;      // bytes (ulimit -f); 0: none
  std::uint64_t addressSpaceLimit = 0;  // bytes (ulimit -v); 0: none
};

inline Launch Piped(const std::string& input) {
  Launch launch;
  launch.input = input;
  return launch;
}

inline std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

inline std::string Join(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
  return s;
}

// A UTF-8 name as a path, and back.
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// `path` in the platform's spelling: '/' becomes '\' on Windows.
inline std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', static_cast<char>(std::filesystem::path::preferred_separator));
  return path;
}

// Runs `program` with `args` in `folder`, as `launch` says, and waits for
// it to end; the status is its exit code, or 128 + the signal that ended it.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const Launch& launch);

// The program `configured` names: itself when absolute, else the file of
// that name beside the test program.
std::string ProgramPath(const std::string& configured);

// A pipe that `*writer` fills with `content` and then closes. Returns the
// read end, a file descriptor or HANDLE as an integer, which the caller
// owns; the caller joins the writer.
std::intptr_t FeedingPipe(const std::string& content, std::thread* writer);

// A folder of its own in the system's temporary folder for one test,
// created with the object and removed with everything in it when the
// object goes (read-only subfolders are made writable first). path() is
// empty, after a test failure, when no folder could be created.
class TestFolder {
 public:
  TestFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && !ec && dir_.empty(); ++attempt) {
      const fs::path candidate = base / ("brenlo-test-" + std::to_string(random() % 100000000));
      if (!fs::create_directory(candidate, ec)) continue;
      // Open to every user, so that a program run as another one finds
      // its files (their own modes apply).
      fs::permissions(candidate, static_cast<fs::perms>(0755), ec);
      dir_ = Utf8Of(candidate);
    }
    if (dir_.empty()) ADD_FAILURE() << "no temporary folder in " << Utf8Of(base) << ": " << ec.message();
  }
  ~TestFolder() {
    namespace fs = std::filesystem;
    if (dir_.empty()) return;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(FsPath(dir_), ec)) {
      if (e.is_directory() && !e.is_symlink()) {
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
      }
    }
    fs::remove_all(FsPath(dir_), ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& path() const { return dir_; }
  std::string Path(const std::string& name) const {
    return dir_ + static_cast<char>(std::filesystem::path::preferred_separator) + NativePath(name);
  }

  // `mode` sets the permission bits; on Windows only the write bits count
  // (none: the read-only attribute).
  void Write(const std::string& name, const std::string& content, unsigned mode = 0644) const {
    const std::filesystem::path path = FsPath(Path(name));
    std::ofstream(path, std::ios::binary) << content;
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(FsPath(Path(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in the folder, sorted: a temporary file left behind shows.
  std::string Listing(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(sub.empty() ? dir_ : Path(sub)))) {
      names.push_back(Utf8Of(e.path().filename()));
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  }

 private:
  std::string dir_;
};

// The fixture needs the binary; a test program that only needs a folder
// includes this header without BRENLO_CLI_PATH.
#if defined(BRENLO_CLI_PATH)

// An input that brenlo refuses: the whole of standard error it gives.
struct RefusalCase {
  std::string name;  // what the case is about
  std::vector<std::string> args;
  std::string message;
  Launch launch = {};
  int status = 3;  // a file that cannot be read or written; 1 for a text that is refused
};

class CliTest : public ::testing::Test, protected TestFolder {
 protected:
  void SetUp() override { ASSERT_FALSE(path().empty()); }

  // Runs brenlo with `args` in the test folder.
  Outcome Run(const std::vector<std::string>& args, const Launch& launch = {}) const {
    return RunProgram(ProgramPath(BRENLO_CLI_PATH), args, path(), launch);
  }

  // About 8 MB of CRLF lines with numbers: a program that takes a run long
  // enough to write that it can be interrupted meanwhile.
  static std::string LargeProgram() {
    std::string program;
    for (int i = 1; program.size() < (8 << 20); ++i) {
      program += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 977) + ".5 Y-3\r\n";
    }
    return program;
  }

  // After a run of -i on prog.nc that was ended while it wrote: the file is
  // `before` or `after` as a whole, never a mixture, and a run that could
  // clean up (`caught`) left no other file. Then removes any other file,
  // for the next round.
  void ExpectOldOrNewProgram(const std::string& before, const std::string& after, bool caught) const {
    const std::string now = Read("prog.nc");
    EXPECT_TRUE(now == before || now == after) << "a mixture of " << now.size() << " bytes";
    if (caught) {
      EXPECT_EQ(Listing(), "prog.nc ");
    }
    for (const auto& e : std::filesystem::directory_iterator(FsPath(path()))) {
      if (e.path().filename() != "prog.nc") std::filesystem::remove(e.path());
    }
  }

  // Each case: exit status 1, exactly its message on standard error,
  // nothing on standard output, every one of `files` as it was, and the
  // folder and each of `subfolders` listing the same names as before.
  void ExpectRefusals(const std::vector<RefusalCase>& cases, const std::vector<std::string>& files,
                      const std::vector<std::string>& subfolders = {}) const {
    std::vector<std::string> listings = {Listing()};
    for (const std::string& sub : subfolders) listings.push_back(Listing(sub));
    for (const RefusalCase& c : cases) {
      SCOPED_TRACE(c.name + ": " + Join(c.args));
      std::vector<std::string> contents;
      for (const std::string& f : files) contents.push_back(Read(f));
      const Outcome o = Run(c.args, c.launch);
      EXPECT_EQ(o.status, c.status);
      EXPECT_EQ(o.err, c.message);
      EXPECT_EQ(o.out, "");
      for (std::size_t k = 0; k < files.size(); ++k) EXPECT_EQ(Read(files[k]), contents[k]) << files[k];
      EXPECT_EQ(Listing(), listings[0]);
      for (std::size_t k = 0; k < subfolders.size(); ++k) EXPECT_EQ(Listing(subfolders[k]), listings[k + 1]);
    }
  }
};

#endif  // BRENLO_CLI_PATH

}  // namespace brenlo::test

#endif  // BRENLO_CLI_CLI_TESTING_H_
