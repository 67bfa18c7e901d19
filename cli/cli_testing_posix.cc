// The platform part of the command-line test harness on POSIX: fork and
// execv, with poll on the pipes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_testing.h"

namespace brenlo::test {

namespace {

void Limit(int resource, std::uint64_t bytes) {
  if (bytes == 0) return;
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(resource, &limit);
}

}  // namespace

std::string ProgramPath(const std::string& configured) { return configured; }

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const Launch& launch) {
  // A program that ends before it has read all its input must not end the
  // test with it.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  std::vector<std::string> argv0 = {program};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv0) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(125);
    int stdinFd = in[0];
    if (!launch.stdinPath.empty()) stdinFd = open(launch.stdinPath.c_str(), O_RDONLY);
    int stdoutFd = out[1];
    if (!launch.stdoutPath.empty()) stdoutFd = open(launch.stdoutPath.c_str(), O_WRONLY);
    if (stdinFd < 0 || stdoutFd < 0) _exit(125);
    dup2(stdinFd, 0);
    dup2(stdoutFd, 1);
    dup2(err[1], 2);
    Limit(RLIMIT_FSIZE, launch.fileSizeLimit);
    Limit(RLIMIT_AS, launch.addressSpaceLimit);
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

std::intptr_t FeedingPipe(const std::string& content, std::thread* writer) {
  signal(SIGPIPE, SIG_IGN);  // the reader may stop early
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return -1;
  }
  *writer = std::thread([fd = fds[1], content] {
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t w = write(fd, content.data() + done, content.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    close(fd);
  });
  return fds[0];
}

}  // namespace brenlo::test
