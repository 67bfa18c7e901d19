// brenlo_run_timed: runs one command with many arguments and prints how
// long it ran, for the batch figures of bench/cli_bench.sh.
//
//   brenlo_run_timed ARGS_FILE COMMAND [ARG...]
//
// The command gets its own arguments and then one more for each line of
// ARGS_FILE (a batch's 10,000 file names). Its standard output goes to
// /dev/null; its standard input and error are this program's. Prints the
// microseconds from just before the command is started to its exit, and
// exits with the command's status (127 when it could not be started, 2 for
// a usage error or an unreadable ARGS_FILE).
//
// Why not the shell: bash expanding 10,000 words into a command line takes
// about 10 ms a run by itself, against about 2 ms for the kernel's exec of
// the same arguments. The benchmark measured that along with the batch, and
// it weighed most on the shortest run (-j 0).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ARGS_FILE COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 2;
  }
  std::vector<std::string> extra;
  for (std::string line; std::getline(list, line);) extra.push_back(line);
  std::vector<char*> args(argv + 2, argv + argc);
  for (std::string& a : extra) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "%s: cannot start %s\n", argv[0], args[0]);
    return 127;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("waitpid");
      return 1;
    }
  }
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld\n", static_cast<long long>(micros));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
