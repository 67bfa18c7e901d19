// brenlo: the command-line host of the library. Parses the command line,
// then hands every input to the batch runner.

#include <csignal>
#include <iostream>

#include "cli/batch.h"
#include "cli/options.h"

int main(int argc, char** argv) {
  // A write past a file-size limit (ulimit -f) must fail with EFBIG, which is
  // reported, instead of killing the process before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);

  brenlo::cli::CliOptions options;
  if (auto status = brenlo::cli::ParseCommandLine(argc, argv, &options, std::cout, std::cerr)) {
    std::cout.flush();
    return *status;
  }
  return brenlo::cli::RunBatch(options);
}
