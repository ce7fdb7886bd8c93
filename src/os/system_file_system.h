// The operating system's own files: POSIX descriptors or Win32 handles (one source per
// platform). Where the platform has share modes (Windows), files are opened so that other
// programs may read them but not write them; on POSIX, regular files are locked (flock).
#ifndef BREVOR_OS_SYSTEM_FILE_SYSTEM_H_
#define BREVOR_OS_SYSTEM_FILE_SYSTEM_H_

#include <cstdint>
#include <string>
#include <utility>

#include "os/file_system.h"
#include "os/held_files.h"

namespace brevor {

class SystemFileSystem final : public FileSystem {
 public:
  SystemFileSystem() = default;
  /// Closes whatever is still held, each file once.
  ~SystemFileSystem() override {
    // Taken out of the table first, without allocating: the loop ends whatever Close does.
    const HeldFiles held = std::move(held_);
    held.ForEach([this](FileHandle handle) { Close(handle); });
  }

  FileStatus OpenExisting(std::string_view name, FileHandle& handle) override;
  FileStatus CreateOrOpen(std::string_view name, FileHandle& handle) override;
  FileStatus Empty(FileHandle handle) override;
  FileStatus ReadAt(FileHandle handle, std::int64_t offset, char* data, std::size_t size,
                    std::size_t& done) override;
  FileStatus WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                     std::size_t size) override;
  FileStatus SizeOf(FileHandle handle, std::int64_t& size) override;
  FileStatus Close(FileHandle handle) override;
  bool Identify(std::string_view name, FileIdentity& identity, std::int64_t& size) override;

 private:
#if !defined(_WIN32)
  // Opens `path` on a number no held file has, in whichever table: a file written on a thread
  // other than the one that opened the files before may be held in a table of that thread's
  // own, and a number must still name one file.
  int OpenDescriptor(const std::string& path, int flags, unsigned mode = 0);

  // The thread that opened the files held so far, where any are.
  std::uintptr_t opening_thread_ = 0;
#endif

  HeldFiles held_;
};

}  // namespace brevor

#endif  // BREVOR_OS_SYSTEM_FILE_SYSTEM_H_
