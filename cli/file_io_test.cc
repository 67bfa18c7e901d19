#include "cli/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace brenlo::cli {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/brenlo-file-io-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }

  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in the folder, sorted, so a stray temporary file shows.
  std::string Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  }

  std::string dir_;
};

void ExpectLayout(const InputBytes& in, const std::string& content) {
  EXPECT_EQ(in.size, content.size());
  EXPECT_GE(in.offset, in.size);
  EXPECT_EQ(in.offset % 2, 0u);
  EXPECT_GE(in.buffer.size(), in.offset + in.size + 2);
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(in.bytes()), in.size) == content);
}

std::string Content(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += "N" + std::to_string(i) + " G01\n";
  s.resize(n);
  return s;
}

// The size that fstat gave may be stale: the file may have grown or shrunk
// since. Every case reads exactly what is there.
TEST_F(FileIoTest, ReadsWholeFilesWhateverTheSizeHint) {
  struct Case {
    std::size_t size;
    std::size_t hint;
  } cases[] = {{0, 0}, {1, 1}, {7, 7}, {5000, 5000}, {5000, 4000}, {5000, 6001}, {300001, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, hint " + std::to_string(c.hint));
    const std::string content = Content(c.size);
    Write("in", content);
    const int fd = open(Path("in").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    InputBytes in;
    Status status = ReadAll(fd, c.hint, std::size_t{1} << 30, &in);
    close(fd);
    ASSERT_TRUE(status.ok()) << status.message();
    ExpectLayout(in, content);
  }
}

TEST_F(FileIoTest, ReadsStreams) {
  const std::string content = Content(1 << 20);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    (void)!write(fds[1], content.data(), content.size());
    close(fds[1]);
  });
  InputBytes in;
  Status status = ReadAll(fds[0], 0, std::size_t{1} << 30, &in);
  writer.join();
  close(fds[0]);
  ASSERT_TRUE(status.ok()) << status.message();
  ExpectLayout(in, content);
}

TEST_F(FileIoTest, RefusesInputsTooLargeForMemoryBeforeReadingThem) {
  const std::string tail =
      " are available; free some memory, raise the memory limit, or split the program into "
      "smaller files";
  Write("in", Content(1000));
  const int fd = open(Path("in").c_str(), O_RDONLY);
  InputBytes in;
  Status status = ReadAll(fd, 1000, 3999, &in);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(),
            "is too large to handle: 1000 bytes need about 4000 bytes of memory, and only 3999 "
            "bytes" +
                tail);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0) << "nothing may be read";
  close(fd);

  // A stream is refused once it passes the bound, without reading on (the
  // writer then finds the pipe closed).
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string content = Content(4 << 20);
  std::thread writer([&] {
    (void)!write(fds[1], content.data(), content.size());
    close(fds[1]);
  });
  status = ReadAll(fds[0], 0, 1 << 20, &in);
  close(fds[0]);
  writer.join();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().rfind("is too large to handle: more than ", 0), 0u) << status.message();
  EXPECT_NE(status.message().find("need about 1 MB of memory, and only 1 MB" + tail), std::string::npos)
      << status.message();
}

TEST_F(FileIoTest, EditRefusesAnythingButARegularFileFromStat) {
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);  // opening it would block
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"missing", "cannot be opened: No such file or directory; check the name"},
      {"folder", "is a folder; -i edits files, so name the programs in it (e.g. " + Path("folder") + "/*.nc)"},
      {"fifo",
       "is a FIFO, which cannot be edited in place; -i edits regular files only "
       "(without -i it is read like any stream)"},
      {"/dev/null",
       "is a character device, which cannot be edited in place; -i edits regular "
       "files only (without -i it is read like any stream)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = -1;
    std::string target;
    FileMetadata meta;
    std::size_t size = 0;
    const std::string path = c.name[0] == '/' ? c.name : Path(c.name);
    Status status = OpenForEdit(path, &fd, &target, &meta, &size);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), c.message);
    EXPECT_EQ(fd, -1);
  }
}

// Editing through a symbolic link replaces the file it points at, with the
// file's mode, and leaves the link a link.
TEST_F(FileIoTest, ReplaceFollowsLinksKeepsTheModeAndLeavesNoTemporaryFile) {
  Write("prog.nc", "old\n");
  ASSERT_EQ(chmod(Path("prog.nc").c_str(), 0640), 0);
  ASSERT_EQ(symlink("prog.nc", Path("link.nc").c_str()), 0);
  int fd = -1;
  std::string target;
  FileMetadata meta;
  std::size_t size = 0;
  ASSERT_TRUE(OpenForEdit(Path("link.nc"), &fd, &target, &meta, &size).ok());
  close(fd);
  EXPECT_EQ(target, fs::canonical(Path("prog.nc")).string());
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(meta.mode, 0640u);

  ASSERT_TRUE(ReplaceFile(target, "new\n", 4, meta).ok());
  EXPECT_EQ(Read(Path("link.nc")), "new\n");
  EXPECT_TRUE(fs::is_symlink(Path("link.nc")));
  struct stat st;
  ASSERT_EQ(stat(Path("prog.nc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), "link.nc prog.nc ");
}

TEST_F(FileIoTest, ReplaceThatCannotCreateItsTemporaryFileChangesNothing) {
  const std::string target = Path("gone/prog.nc");
  Status status = ReplaceFile(target, "x", 1, FileMetadata{});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "cannot be written: no temporary file can be created in " + Path("gone") +
                                  " (No such file or directory); the new contents are written beside the file "
                                  "first, so its folder must be writable");
  EXPECT_EQ(Listing(), "");
}

TEST_F(FileIoTest, OutputFiles) {
  // A new file gets the usual mode; a device is written directly.
  ASSERT_TRUE(WriteOutputFile(Path("out.nc"), "abc", 3).ok());
  EXPECT_EQ(Read(Path("out.nc")), "abc");
  struct stat st;
  ASSERT_EQ(stat(Path("out.nc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~CreationMask());
  ASSERT_TRUE(WriteOutputFile("/dev/null", "abc", 3).ok());

  // An existing file keeps its mode.
  ASSERT_EQ(chmod(Path("out.nc").c_str(), 0600), 0);
  ASSERT_TRUE(WriteOutputFile(Path("out.nc"), "de", 2).ok());
  EXPECT_EQ(Read(Path("out.nc")), "de");
  ASSERT_EQ(stat(Path("out.nc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  Status status = WriteOutputFile(dir_, "x", 1);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "is a folder; name a file to write to");
  EXPECT_EQ(Listing(), "out.nc ");
}

}  // namespace
}  // namespace brenlo::cli
