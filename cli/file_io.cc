#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "cli/temp_files.h"

namespace brenlo::cli {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// "12345 bytes" below a mebibyte, "12 MB" from there on.
std::string Amount(std::size_t bytes) {
  if (bytes < kMiB) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes / kMiB) + " MB";
}

// `size` is the whole input's size, or for a stream what has been read when
// the bound was passed (`more`: the input goes on).
Status TooLarge(std::size_t size, std::size_t budget, bool more) {
  return Status::Error("is too large to handle: " + std::string(more ? "more than " : "") + std::to_string(size) +
                       " bytes need about " + Amount(MemoryNeeded(size)) + " of memory, and only " + Amount(budget) +
                       " are available; free some memory, raise the memory limit, or split "
                       "the program into smaller files");
}

Status ReadError(int err) { return Status::Error("cannot be read: " + ErrnoText(err)); }

// A message for a failed open or stat, with what to do.
Status OpenError(const char* what, int err) {
  std::string advice;
  if (err == ENOENT || err == ENOTDIR) advice = "; check the name";
  if (err == EACCES || err == EPERM) advice = "; check its permissions";
  return Status::Error(std::string(what) + ": " + ErrnoText(err) + advice);
}

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Value in kB of `key` in /proc/meminfo, or nothing.
bool MemInfo(const char* key, std::size_t* kb) {
  FILE* f = std::fopen("/proc/meminfo", "re");
  if (f == nullptr) return false;
  char line[256];
  bool found = false;
  const std::size_t keyLen = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == ':') {
      *kb = std::strtoull(line + keyLen + 1, nullptr, 10);
      found = true;
      break;
    }
  }
  std::fclose(f);
  return found;
}

// Field `index` (0: total size, 5: data and stack) of /proc/self/statm, in
// bytes; 0 when unknown.
std::size_t StatmBytes(int index) {
  FILE* f = std::fopen("/proc/self/statm", "re");
  if (f == nullptr) return 0;
  unsigned long long fields[7] = {};
  const int got = std::fscanf(f, "%llu %llu %llu %llu %llu %llu %llu", &fields[0], &fields[1], &fields[2], &fields[3],
                              &fields[4], &fields[5], &fields[6]);
  std::fclose(f);
  if (got <= index) return 0;
  return static_cast<std::size_t>(fields[index]) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t LimitLeft(int resource, int statmIndex) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  const std::size_t used = StatmBytes(statmIndex);
  // Thread stacks and the allocator's own slack come out of the same limit.
  const std::size_t reserve = 64 * kMiB;
  const std::size_t cap = static_cast<std::size_t>(limit.rlim_cur);
  return cap > used + reserve ? cap - used - reserve : 0;
}

std::size_t RoundEven(std::size_t n) { return n + (n & 1); }

// Reads the rest of a stream into out->buffer, whose first `have` bytes hold
// what was read so far, then lays the bytes out for in-place decoding.
Status ReadStream(int fd, std::size_t have, std::size_t budget, InputBytes* out) {
  BigBuffer& buffer = out->buffer;
  std::size_t n = have;
  for (;;) {
    if (buffer.size() - n < 64 * 1024) {
      std::size_t grown = buffer.size() + buffer.size() / 2 + 256 * 1024;
      if (!buffer.Resize(grown)) return TooLarge(n, budget, true);
    }
    const ssize_t r = read(fd, buffer.data() + n, buffer.size() - n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return ReadError(errno);
    }
    if (r == 0) break;
    n += static_cast<std::size_t>(r);
    if (MemoryNeeded(n) > budget) return TooLarge(n, budget, true);
  }
  const std::size_t offset = RoundEven(n);
  if (!buffer.Resize(offset + n + 2)) return TooLarge(n, budget, false);
  std::memmove(buffer.data() + offset, buffer.data(), n);
  out->offset = offset;
  out->size = n;
  return Status::Ok();
}

int OpenRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string DirName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& dir) {
  // The rename is done; a folder that cannot be flushed cannot undo it.
  const int fd = OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

Status WriteError(int err) {
  std::string advice;
  if (err == ENOSPC || err == EDQUOT) advice = "; free some disk space and try again";
  if (err == EFBIG) advice = "; a file-size limit (ulimit -f) stops the write";
  return Status::Error("cannot be written: " + ErrnoText(err) + advice);
}

}  // namespace

std::size_t MemoryNeeded(std::size_t size) { return size > kUnlimited / 4 ? kUnlimited : 4 * size; }

std::size_t MemoryAvailable() {
  std::size_t available = kUnlimited;
  std::size_t memKb = 0;
  if (MemInfo("MemAvailable", &memKb)) {
    std::size_t swapKb = 0;
    (void)MemInfo("SwapFree", &swapKb);
    available = (memKb + swapKb) * 1024;
  }
  const std::size_t as = LimitLeft(RLIMIT_AS, 0);
  const std::size_t data = LimitLeft(RLIMIT_DATA, 5);
  if (as < available) available = as;
  if (data < available) available = data;
  return available;
}

Status ReadAll(int fd, std::size_t sizeHint, std::size_t budget, InputBytes* out) {
  out->offset = 0;
  out->size = 0;
  if (sizeHint == 0) {
    out->buffer.Reset();
    return ReadStream(fd, 0, budget, out);
  }
  if (MemoryNeeded(sizeHint) > budget) return TooLarge(sizeHint, budget, false);
  const std::size_t offset = RoundEven(sizeHint);
  if (!out->buffer.Allocate(offset + sizeHint + 2)) return TooLarge(sizeHint, budget, false);
  char* dst = out->buffer.data() + offset;
  std::size_t got = 0;
  while (got < sizeHint) {
    const ssize_t r = read(fd, dst + got, sizeHint - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return ReadError(errno);
    }
    if (r == 0) break;  // the file shrank since fstat: take what is there
    got += static_cast<std::size_t>(r);
  }
  if (got == sizeHint) {
    // The file may have grown since fstat; then read on as a stream.
    char probe;
    ssize_t r;
    do {
      r = read(fd, &probe, 1);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return ReadError(errno);
    if (r == 1) {
      std::memmove(out->buffer.data(), dst, got);
      out->buffer.data()[got] = probe;
      return ReadStream(fd, got + 1, budget, out);
    }
  }
  out->offset = offset;
  out->size = got;
  return Status::Ok();
}

Status OpenForEdit(const std::string& path, int* fd, std::string* target, FileMetadata* meta, std::size_t* size) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return OpenError("cannot be opened", errno);
  if (S_ISDIR(st.st_mode)) {
    return Status::Error("is a folder; -i edits files, so name the programs in it (e.g. " + path + "/*.nc)");
  }
  if (!S_ISREG(st.st_mode)) {
    return Status::Error(std::string("is ") + KindOf(st.st_mode) +
                         ", which cannot be edited in place; -i edits regular files only "
                         "(without -i it is read like any stream)");
  }
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return OpenError("cannot be opened", errno);
  *target = resolved;
  std::free(resolved);
  if (faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EACCES || errno == EROFS) {
      return Status::Error("is not writable (" + ErrnoText(errno) +
                           "); -i leaves it alone. Make it writable first (chmod u+w) if it "
                           "should be edited");
    }
    return OpenError("cannot be opened", errno);
  }
  // O_NONBLOCK, in case the file was swapped for a FIFO since stat.
  const int f = OpenRetrying(target->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (f < 0) return OpenError("cannot be opened", errno);
  struct stat fst;
  if (fstat(f, &fst) != 0 || !S_ISREG(fst.st_mode)) {
    close(f);
    return Status::Error("changed while it was opened; try again");
  }
  (void)fcntl(f, F_SETFL, fcntl(f, F_GETFL) & ~O_NONBLOCK);
  meta->mode = fst.st_mode & 07777;
  meta->uid = fst.st_uid;
  meta->gid = fst.st_gid;
  meta->keepOwner = fst.st_uid != geteuid() || fst.st_gid != getegid();
  *size = static_cast<std::size_t>(fst.st_size);
  *fd = f;
  return Status::Ok();
}

Status OpenForRead(const std::string& path, int* fd, std::size_t* size) {
  const int f = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (f < 0) return OpenError("cannot be opened", errno);
  struct stat st;
  if (fstat(f, &st) != 0) {
    const int err = errno;
    close(f);
    return OpenError("cannot be opened", err);
  }
  if (S_ISDIR(st.st_mode)) {
    close(f);
    return Status::Error("is a folder; name the programs in it (e.g. " + path + "/*.nc)");
  }
  *size = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  *fd = f;
  return Status::Ok();
}

Status WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t w = write(fd, data + done, size - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return WriteError(errno);
    }
    done += static_cast<std::size_t>(w);
  }
  return Status::Ok();
}

Status ReplaceFile(const std::string& target, const char* data, std::size_t size, const FileMetadata& meta) {
  const std::string dir = DirName(target);
  std::string temp = dir + "/." + BaseName(target) + ".brenlo-XXXXXX";
  // Registered before the file exists (mkostemp fills in the name in this
  // same buffer), so a signal that ends the run at any moment after the
  // file is created finds it and removes it; until then an unlink of the
  // not yet created name does nothing.
  const int slot = RegisterTempFile(temp.c_str());
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    UnregisterTempFile(slot);
    return Status::Error("cannot be written: no temporary file can be created in " + dir + " (" + ErrnoText(errno) +
                         "); the new contents are written beside the file first, so its folder "
                         "must be writable");
  }
  bool fdOpen = true;
  auto abandon = [&](Status status) {
    if (fdOpen) close(fd);
    unlink(temp.c_str());
    UnregisterTempFile(slot);
    return status;
  };
  Status written = WriteAll(fd, data, size);
  if (!written.ok()) return abandon(written);
  if (meta.keepOwner) {
    // Allowed for the owner's own groups and for root; otherwise the new file
    // belongs to the user who edited it, as with any editor.
    (void)fchown(fd, meta.uid, meta.gid);
  }
  if (fchmod(fd, meta.mode) != 0) return abandon(WriteError(errno));
  if (fsync(fd) != 0) return abandon(WriteError(errno));
  fdOpen = false;
  if (close(fd) != 0) return abandon(WriteError(errno));
  if (rename(temp.c_str(), target.c_str()) != 0) return abandon(WriteError(errno));
  UnregisterTempFile(slot);
  SyncFolder(dir);
  return Status::Ok();
}

Status WriteOutputFile(const std::string& path, const char* data, std::size_t size) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return OpenError("cannot be written", errno);
    FileMetadata meta;
    meta.mode = 0666 & ~CreationMask();
    return ReplaceFile(path, data, size, meta);
  }
  if (stat(path.c_str(), &st) != 0) return OpenError("cannot be written", errno);
  if (S_ISDIR(st.st_mode)) return Status::Error("is a folder; name a file to write to");
  if (S_ISREG(st.st_mode)) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return OpenError("cannot be written", errno);
    const std::string target = resolved;
    std::free(resolved);
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return OpenError("cannot be written", errno);
    }
    FileMetadata meta;
    meta.mode = st.st_mode & 07777;
    meta.uid = st.st_uid;
    meta.gid = st.st_gid;
    meta.keepOwner = st.st_uid != geteuid() || st.st_gid != getegid();
    return ReplaceFile(target, data, size, meta);
  }
  // A device or FIFO: written directly, as a shell redirection would.
  const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return OpenError("cannot be written", errno);
  Status written = WriteAll(fd, data, size);
  if (close(fd) != 0 && written.ok()) return WriteError(errno);
  return written;
}

mode_t CreationMask() {
  static const mode_t mask = [] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

}  // namespace brenlo::cli
