// What the file I/O suites of every platform share (file_io_test.cc,
// file_io_posix_test.cc, file_io_win32_test.cc): a fixture with a folder of
// its own, and the check of paths that OpenForEdit refuses.
#ifndef BRENLO_CLI_FILE_IO_CASES_H_
#define BRENLO_CLI_FILE_IO_CASES_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_testing.h"
#include "cli/file_io.h"

namespace brenlo::cli {

class FileIoTest : public ::testing::Test, protected test::TestFolder {
 protected:
  void SetUp() override { ASSERT_FALSE(path().empty()); }
};

struct EditRefusal {
  std::string path;
  std::string message;
};

// Each path: OpenForEdit refuses it with exactly its message and opens
// nothing.
inline void ExpectEditRefusals(const std::vector<EditRefusal>& cases) {
  for (const EditRefusal& c : cases) {
    SCOPED_TRACE(c.path);
    InputFile file;
    std::string target;
    FileMetadata meta;
    std::size_t size = 0;
    Status status = OpenForEdit(c.path, &file, &target, &meta, &size);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), c.message);
    EXPECT_FALSE(file.open());
  }
}

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_FILE_IO_CASES_H_
