// The file services under the text files: open, create, positioned reads and writes, size and
// close. Every call returns one of the run's error codes (0 on success), never a system error
// number. The system's own implementation is SystemFileSystem; tests and fuzz targets use
// MemoryFileSystem.
#ifndef BREVOR_OS_FILE_SYSTEM_H_
#define BREVOR_OS_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brevor {

/// An open file: a descriptor, a handle or an index, widened to one integer type.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

/// What a run does with a file it opens, which decides what others may do with it meanwhile.
/// Other programs may read either file, never write it; other runs may not take a run's output
/// as their input or output, nor write its input.
enum class FileUse {
  /// The input: opened for reading and writing, or for reading alone when the system refuses
  /// writing for want of permission (a read-only file or medium).
  kRead,
  /// The output: opened for reading and writing.
  kWrite,
};

struct OpenedFile {
  FileHandle handle = kNoFile;
  bool writable = false;  // false only for an input that may only be read
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  /// Opens an existing file for `use`. 2: no such file; 3: the path leads nowhere (a missing
  /// directory, a name too long, a loop of links); 4: no handle left; 5: refused (read-only
  /// for writing, a directory, ...); 32: this object already holds the same file open, or
  /// another program or run holds it in a way that excludes this use.
  virtual std::uint16_t OpenExisting(std::string_view name, FileUse use, OpenedFile& opened) = 0;

  /// Creates the file, or cuts an existing one to length 0, and closes it again. 5 for every
  /// failure, also when the file is one this object holds open or one that another run holds
  /// (it is left untouched then): a file is only ever emptied by the one who may write it.
  virtual std::uint16_t CreateOrTruncate(std::string_view name) = 0;

  /// Reads up to `size` bytes at `offset`; `done` is less than `size` only at the end of the
  /// file. 5 on failure.
  virtual std::uint16_t ReadAt(FileHandle handle, std::int64_t offset, char* data, std::size_t size,
                               std::size_t& done) = 0;

  /// Writes all `size` bytes at `offset`. 5 when fewer bytes could be written, for instance on
  /// a full disk; the file is then cut back to `offset`, so no part of the bytes stays in it.
  virtual std::uint16_t WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                                std::size_t size) = 0;

  /// The file's current length in bytes.
  virtual std::uint16_t SizeOf(FileHandle handle, std::int64_t& size) = 0;

  /// Releases the file; it is no longer held even when the system reports a failure (5).
  virtual std::uint16_t Close(FileHandle handle) = 0;
};

}  // namespace brevor

#endif  // BREVOR_OS_FILE_SYSTEM_H_
