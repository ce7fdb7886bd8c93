// The operating system's own files: POSIX descriptors or Win32 handles (one source per
// platform). Where the platform has share modes (Windows), files are opened so that other
// programs may read them but not write them.
#ifndef BREVOR_OS_SYSTEM_FILE_SYSTEM_H_
#define BREVOR_OS_SYSTEM_FILE_SYSTEM_H_

#include "os/file_system.h"
#include "os/held_files.h"

namespace brevor {

class SystemFileSystem final : public FileSystem {
 public:
  SystemFileSystem() = default;
  /// Closes whatever is still held.
  ~SystemFileSystem() override {
    while (!held_.empty()) Close(held_.last());
  }

  std::uint16_t OpenExisting(std::string_view name, FileUse use, OpenedFile& opened) override;
  std::uint16_t CreateOrTruncate(std::string_view name) override;
  std::uint16_t ReadAt(FileHandle handle, std::int64_t offset, char* data, std::size_t size,
                       std::size_t& done) override;
  std::uint16_t WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                        std::size_t size) override;
  std::uint16_t SizeOf(FileHandle handle, std::int64_t& size) override;
  std::uint16_t Close(FileHandle handle) override;

 private:
  HeldFiles held_;
};

}  // namespace brevor

#endif  // BREVOR_OS_SYSTEM_FILE_SYSTEM_H_
