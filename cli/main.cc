// brenlo: the command-line host of the library. Parses the command line,
// then hands every input to the batch runner.

#include <csignal>
#include <iostream>

#include "cli/batch.h"
#include "cli/options.h"
#include "cli/temp_files.h"

int main(int argc, char** argv) {
  // A write past a file-size limit (ulimit -f) must fail with EFBIG, which is
  // reported, instead of killing the process before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl-C during -i leaves the program as it was and no temporary file.
  brenlo::cli::RemoveTempFilesOnSignal();

  brenlo::cli::CliOptions options;
  if (auto status = brenlo::cli::ParseCommandLine(argc, argv, &options, std::cout, std::cerr)) {
    std::cout.flush();
    return *status;
  }
  return brenlo::cli::RunBatch(options);
}
