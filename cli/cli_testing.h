// Test harness of the command-line host: a temporary folder for a test's
// files (TestFolder), and the fixture of the end-to-end tests (CliTest),
// which runs the built binary in such a folder, feeds its standard input,
// and gives back what a user sees: standard output and standard error byte
// for byte, and the exit status; the folder's files can be written, read and
// listed before and after.
//
// Each test gets a fresh folder, removed afterwards. CliTest::Run forks and
// executes the binary named by BRENLO_CLI_PATH, which the e2e test's build
// defines; it may be called any number of times in a test, from the test's
// thread.
#ifndef BRENLO_CLI_CLI_TESTING_H_
#define BRENLO_CLI_CLI_TESTING_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brenlo::test {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

struct Launch {
  std::string input;          // written to standard input
  std::string stdinPath;      // instead: standard input opened from this file
  std::string stdoutPath;     // instead of a pipe: standard output to this file
  bool unprivileged = false;  // as root, run as nobody (permissions apply)
  rlim_t fileSizeLimit = RLIM_INFINITY;
  rlim_t addressSpaceLimit = RLIM_INFINITY;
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

// A folder of its own under /tmp for one test, created with the object and
// removed with everything in it when the object goes (read-only subfolders
// are made writable first). path() is empty, after a test failure, when no
// folder could be created.
class TestFolder {
 public:
  TestFolder() {
    char name[] = "/tmp/brenlo-test-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      ADD_FAILURE() << "no temporary folder: " << std::strerror(errno);
      return;
    }
    dir_ = name;
    chmod(dir_.c_str(), 0755);
  }
  ~TestFolder() {
    if (dir_.empty()) return;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
      if (e.is_directory() && !e.is_symlink()) {
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
      }
    }
    std::filesystem::remove_all(dir_);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& path() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Write(const std::string& name, const std::string& content, mode_t mode = 0644) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), mode);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in the folder, sorted: a temporary file left behind shows.
  std::string Listing(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? dir_ : Path(sub))) {
      names.push_back(e.path().filename());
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

class CliTest : public ::testing::Test, protected TestFolder {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    ASSERT_FALSE(path().empty());
  }

  // Runs brenlo with `args` in the test folder.
  Outcome Run(const std::vector<std::string>& args, const Launch& launch = {}) const {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return {};
    }
    std::vector<std::string> argv0 = {BRENLO_CLI_PATH};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(path().c_str()) != 0) _exit(125);
      int stdinFd = in[0];
      if (!launch.stdinPath.empty()) stdinFd = open(launch.stdinPath.c_str(), O_RDONLY);
      int stdoutFd = out[1];
      if (!launch.stdoutPath.empty()) stdoutFd = open(launch.stdoutPath.c_str(), O_WRONLY);
      if (stdinFd < 0 || stdoutFd < 0) _exit(125);
      dup2(stdinFd, 0);
      dup2(stdoutFd, 1);
      dup2(err[1], 2);
      if (launch.fileSizeLimit != RLIM_INFINITY) {
        const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (launch.addressSpaceLimit != RLIM_INFINITY) {
        const rlimit limit{launch.addressSpaceLimit, launch.addressSpaceLimit};
        setrlimit(RLIMIT_AS, &limit);
      }
      if (launch.unprivileged && geteuid() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Outcome outcome;
    std::size_t written = 0;
    int inFd = in[1];
    if (launch.input.empty()) {
      close(inFd);
      inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
      pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
      if (poll(fds, inFd >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) break;
      char buf[65536];
      for (int k = 0; k < 2; ++k) {
        bool& open = k == 0 ? outOpen : errOpen;
        if (!open || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t r = read(fds[k].fd, buf, sizeof buf);
        if (r <= 0) {
          open = false;
        } else {
          (k == 0 ? outcome.out : outcome.err).append(buf, static_cast<std::size_t>(r));
        }
      }
      if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
        const ssize_t w = write(inFd, launch.input.data() + written, launch.input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 || written == launch.input.size()) {
          close(inFd);
          inFd = -1;
        }
      }
    }
    if (inFd >= 0) close(inFd);
    close(out[0]);
    close(err[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return outcome;
  }
};

#endif  // BRENLO_CLI_PATH

}  // namespace brenlo::test

#endif  // BRENLO_CLI_CLI_TESTING_H_
