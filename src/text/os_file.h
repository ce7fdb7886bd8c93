// The operating system's file services under the text files: open, create, positioned reads and
// writes, size and close. Every call returns one of the run's error codes (0 on success), never a
// system error number. One implementation per platform.
#ifndef BREVOR_TEXT_OS_FILE_H_
#define BREVOR_TEXT_OS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brevor {

/// An open file of the platform: a descriptor or a handle, widened to one integer type.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

/// Share modes do not bind on every platform, not even inside one process, so the file system
/// object remembers the files it holds open and refuses to open or empty any of them again: a
/// run whose output names its input (or a link to it) must fail instead of destroying the input.
/// Where the platform has share modes (Windows), files are opened so that other programs may
/// read them but not write them.
class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  /// Closes whatever is still held.
  ~FileSystem() {
    while (!held_.empty()) Close(held_.back().handle);
  }

  /// Opens an existing file for reading and writing. 2: no such file; 3: a directory of the
  /// path is missing; 4: no handle left; 5: refused (read-only, a directory, ...); 32: this
  /// object already holds the same file open, or another program holds it for writing.
  std::uint16_t OpenExisting(std::string_view name, FileHandle& handle);

  /// Creates the file, or cuts an existing one to length 0, and closes it again. 5 for every
  /// failure, also when the file is one this object holds open (it is left untouched then).
  std::uint16_t CreateOrTruncate(std::string_view name);

  /// Reads up to `size` bytes at `offset`; `done` is less than `size` only at the end of the
  /// file. 5 on failure.
  std::uint16_t ReadAt(FileHandle handle, std::int64_t offset, char* data, std::size_t size,
                       std::size_t& done);

  /// Writes all `size` bytes at `offset` with one system write (more only when a write is
  /// partial). 5 when fewer bytes could be written, for instance on a full disk; the file is
  /// then cut back to `offset`, so no part of the bytes stays in it.
  std::uint16_t WriteAt(FileHandle handle, std::int64_t offset, const char* data, std::size_t size);

  /// The file's current length in bytes.
  std::uint16_t SizeOf(FileHandle handle, std::int64_t& size);

  /// Releases the file; it is no longer held even when the system reports a failure (5).
  std::uint16_t Close(FileHandle handle);

 private:
  struct HeldFile {
    FileHandle handle;
    std::uint64_t volume;  // device or volume serial number
    std::uint64_t index;   // inode or file index on that volume
  };

  bool IsHeld(std::uint64_t volume, std::uint64_t index) const {
    for (const HeldFile& f : held_) {
      if (f.volume == volume && f.index == index) return true;
    }
    return false;
  }
  void Forget(FileHandle handle) {
    for (std::size_t i = 0; i < held_.size(); ++i) {
      if (held_[i].handle == handle) {
        held_[i] = held_.back();
        held_.pop_back();
        return;
      }
    }
  }

  std::vector<HeldFile> held_;
};

}  // namespace brevor

#endif  // BREVOR_TEXT_OS_FILE_H_
