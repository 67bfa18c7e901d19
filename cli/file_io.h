// Whole-file input and output for the command-line host.
//
// Reading: an input is read whole, with one read loop, into the in-place
// decoding layout of InputBytes (cli/encoding.h). A regular file's size is
// known from fstat, so a file too large to be held in memory twice is refused
// before any of it is read; a stream (standard input, a FIFO) is refused as
// soon as it grows past that bound.
//
// Writing: a file is never written in place. The new contents go to a
// temporary file beside the target, which is flushed to disk, given the
// target's mode (and owner, where allowed) and renamed over it, so that an
// interrupted run leaves either the old or the complete new file. A symbolic
// link is followed: the file it points at is replaced, the link stays.
//
// Every function may be called from any thread; each works on its own file
// descriptors. Messages name no file: the caller puts the name in front.
#ifndef BRENLO_CLI_FILE_IO_H_
#define BRENLO_CLI_FILE_IO_H_

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "cli/encoding.h"
#include "cli/status.h"

namespace brenlo::cli {

// Bytes of memory that one input may take while it is handled: its decoded
// text and the library's result, each up to twice the input's size. An input
// of `size` bytes needs about 4 * size bytes.
std::size_t MemoryNeeded(std::size_t size);

// Bytes of memory this process may still take: the smaller of what the
// system has available (MemAvailable and free swap) and what the address
// space and data limits (ulimit -v, -d) leave.
std::size_t MemoryAvailable();

// Reads everything from `fd` into `out`. `sizeHint` is the size fstat gave
// for a regular file (0 for a stream); more or fewer bytes than hinted are
// read correctly. Refuses an input whose MemoryNeeded exceeds `budget`
// before reading it all.
Status ReadAll(int fd, std::size_t sizeHint, std::size_t budget, InputBytes* out);

// What the writer keeps of the file it replaces.
struct FileMetadata {
  mode_t mode = 0;  // permission bits
  uid_t uid = 0;
  gid_t gid = 0;
  bool keepOwner = false;  // try to give the new file uid and gid
};

// Opens `path` to be edited in place: refuses from stat, before opening,
// anything but a regular file (a folder, a FIFO, a device, a socket), so that
// a FIFO never blocks the run. On success `*fd` is open for reading,
// `*target` is the path of the file itself (symbolic links resolved) and
// `*meta` its mode and owner.
Status OpenForEdit(const std::string& path, int* fd, std::string* target, FileMetadata* meta, std::size_t* size);

// Opens `path` for reading, whatever it is (a FIFO or device is read like a
// stream); refuses a folder. `*size` is the size of a regular file, else 0.
Status OpenForRead(const std::string& path, int* fd, std::size_t* size);

// Replaces (or creates) the regular file `target` with `size` bytes from
// `data`, atomically as described above, with `meta`'s mode and owner.
// On failure the target is as it was and no temporary file remains.
Status ReplaceFile(const std::string& target, const char* data, std::size_t size, const FileMetadata& meta);

// Writes the output of -o PATH: a regular file (existing or not) is replaced
// with ReplaceFile, keeping an existing file's mode and following a symbolic
// link; anything else that exists (a FIFO, a device such as /dev/null) is
// opened and written directly; a folder is refused.
Status WriteOutputFile(const std::string& path, const char* data, std::size_t size);

// Writes all `size` bytes to `fd`, with one write call where the system
// takes them at once.
Status WriteAll(int fd, const char* data, std::size_t size);

// The file creation mask, read once and cached.
// REQUIRES: first called before other threads create files.
mode_t CreationMask();

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_FILE_IO_H_
