// The file services under the text files: open, create, positioned reads and writes, size and
// close. Every call returns one of the run's error codes (0 on success) with what lies behind
// it. The system's own implementation is SystemFileSystem; tests and fuzz targets use
// MemoryFileSystem.
#ifndef BREVOR_OS_FILE_SYSTEM_H_
#define BREVOR_OS_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "os/error_code.h"

namespace brevor {

/// An open file: a descriptor, a handle or an index, widened to one integer type.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

/// Which file a name or a handle reaches, whatever name or link led to it.
struct FileIdentity {
  std::uint64_t volume = 0;  // device or volume serial number
  std::uint64_t index = 0;   // inode or file index on that volume
  bool operator==(const FileIdentity&) const = default;
};

/// A run reads one file and writes another. Other programs may read either meanwhile, never
/// write it; other runs may not take a run's output as their input or output, nor write its
/// input. Only regular files are held against others: a device, a pipe or a socket is shared
/// by every process and holds no listing to protect.
class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  /// Opens an existing regular file to read it, and nothing else: it is never written. 2: no
  /// such file; 3: the path leads nowhere (a missing directory, a name too long, a loop of
  /// links); 4: no handle left; 5: refused (no permission, a directory, or no regular file:
  /// cause kNotAFile); 32: this object holds the file already (kHeldByThisRun), or another
  /// program or run holds it in a way that excludes reading (kHeldElsewhere).
  virtual FileStatus OpenExisting(std::string_view name, FileHandle& handle) = 0;

  /// Creates the file, or opens an existing one as it is, and keeps it open to read and write
  /// it. It is held from here until Close, with one handle throughout: there is no moment at
  /// which another may take it, and whoever holds it may look at it before Empty loses a byte.
  /// 2, 3, 4, 5 and 32 as for OpenExisting, but for a file that exists and may not be written
  /// (5); a refused file keeps every byte.
  virtual FileStatus CreateOrOpen(std::string_view name, FileHandle& handle) = 0;

  /// Cuts a file held by CreateOrOpen to length 0; a device, which has no length, is left as it
  /// is. 5 when the system refuses.
  virtual FileStatus Empty(FileHandle handle) = 0;

  /// Reads up to `size` bytes at `offset`; `done` is less than `size` only at the end of the
  /// file. 5 on failure.
  virtual FileStatus ReadAt(FileHandle handle, std::int64_t offset, char* data, std::size_t size,
                            std::size_t& done) = 0;

  /// Writes all `size` bytes at `offset`. 5 when fewer bytes could be written, for instance on
  /// a full disk; the file is then cut back to `offset`, so no part of the bytes stays in it.
  virtual FileStatus WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                             std::size_t size) = 0;

  /// The file's current length in bytes.
  virtual FileStatus SizeOf(FileHandle handle, std::int64_t& size) = 0;

  /// Releases the file; it is no longer held even when the system reports a failure (5), which
  /// for a file written can mean its last bytes never reached the disk.
  virtual FileStatus Close(FileHandle handle) = 0;

  /// Whether `name` reaches an existing regular file, and which one; `size` gets its length.
  virtual bool Identify(std::string_view name, FileIdentity& identity, std::int64_t& size) = 0;
};

}  // namespace brevor

#endif  // BREVOR_OS_FILE_SYSTEM_H_
