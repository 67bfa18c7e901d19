#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>

#include "cli/program_entry.h"
#include "cli/temp_files.h"

namespace brenlo::cli {

namespace {

// Fills a closed standard descriptor with /dev/null, so that no file the run
// opens takes its number. Standard output is reopened read-only: writing to
// it then fails and is reported, as writing to a closed one would.
void ReserveStandardDescriptors() {
  const int modes[] = {O_RDONLY, O_RDONLY, O_WRONLY};
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int got = open("/dev/null", modes[fd]);
    if (got != fd && got >= 0) close(got);
  }
}

}  // namespace

std::vector<std::string> EnterProgram(int argc, char** argv) {
  ReserveStandardDescriptors();
  // A write past a file-size limit (ulimit -f) must fail with EFBIG, which is
  // reported, instead of killing the process before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl-C during -i leaves the program as it was and no temporary file.
  RemoveTempFilesOnSignal();
#if defined(__GLIBC__)
  // Each thread of a batch allocates and frees a few blocks for every file.
  // Grown in steps of some megabytes, its heap is not given back to the
  // kernel and faulted in afresh file after file.
  mallopt(M_TOP_PAD, 4 << 20);
#endif
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace brenlo::cli
