// brenlo: the command-line host of the library. Parses the command line,
// then hands every input to the batch runner.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "cli/batch.h"
#include "cli/options.h"
#include "cli/temp_files.h"

#if defined(BRENLO_WITH_LSP)
#include <string_view>

#include "cli/lsp/lsp_command.h"
#endif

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

int main(int argc, char** argv) {
  ReserveStandardDescriptors();
  // A write past a file-size limit (ulimit -f) must fail with EFBIG, which is
  // reported, instead of killing the process before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl-C during -i leaves the program as it was and no temporary file.
  brenlo::cli::RemoveTempFilesOnSignal();

#if defined(BRENLO_WITH_LSP)
  if (argc >= 2 && std::string_view(argv[1]) == brenlo::cli::lsp::kLspCommandName) {
    return brenlo::cli::lsp::RunLspCommand(argc, argv);
  }
#endif
  brenlo::cli::CliOptions options;
  if (auto status = brenlo::cli::ParseCommandLine(argc, argv, &options, std::cout, std::cerr)) {
    std::cout.flush();
    return *status;
  }
  return brenlo::cli::RunBatch(options);
}
