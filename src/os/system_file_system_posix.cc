#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "os/error_code.h"
#include "os/system_file_system.h"

namespace brevor {
namespace {

static_assert(sizeof(off_t) >= 8, "listings beyond 2 GiB need 64-bit file offsets");

int Descriptor(FileHandle handle) {
  return static_cast<int>(handle);
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// ENOENT does not tell a missing file from a missing directory on the way to it.
bool ParentDirectoryMissing(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return false;  // the current directory
  const std::string parent = slash == 0 ? std::string("/") : name.substr(0, slash);
  struct stat st;
  if (::stat(parent.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  return errno == ENOENT || errno == ENOTDIR;
}

std::uint16_t OpenFailure(int error, const std::string& name) {
  switch (error) {
    case ENOENT:
      return ParentDirectoryMissing(name) ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:  // EACCES, EPERM, EROFS, EISDIR and every other refusal
      return kAccessDenied;
  }
}

}  // namespace

std::uint16_t SystemFileSystem::OpenExisting(std::string_view name, FileHandle& handle) {
  handle = kNoFile;
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return kFileNotFound;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenFailure(errno, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return kAccessDenied;
  }
  const FileIdentity identity = IdentityOf(st);
  if (held_.Holds(identity)) {
    ::close(fd);
    return kFileAlreadyLocked;
  }
  held_.Add(fd, identity);
  handle = fd;
  return 0;
}

std::uint16_t SystemFileSystem::CreateOrTruncate(std::string_view name) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return kAccessDenied;
  // Opened without O_TRUNC: a file this object holds must be recognised before any byte of it
  // is lost, and the check on the open descriptor cannot race with a rename of the name.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kAccessDenied;
  std::uint16_t code = 0;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    code = kAccessDenied;
  } else if (held_.Holds(IdentityOf(st))) {
    code = kAccessDenied;
  } else if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
    // Devices such as /dev/null have no length to cut, as with O_TRUNC.
    code = kAccessDenied;
  }
  if (::close(fd) != 0 && code == 0) code = kAccessDenied;
  return code;
}

std::uint16_t SystemFileSystem::ReadAt(FileHandle handle, std::int64_t offset, char* data,
                                       std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t n = ::pread(Descriptor(handle), data + done, size - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return kAccessDenied;
    }
    if (n == 0) break;  // end of the file
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::uint16_t SystemFileSystem::WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                                        std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(Descriptor(handle), data + done, size - done,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A line cut short by a full disk would stand in the listing as a broken entry: the
      // file goes back to where the write began.
      if (done != 0) (void)::ftruncate(Descriptor(handle), static_cast<off_t>(offset));
      return kAccessDenied;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::uint16_t SystemFileSystem::SizeOf(FileHandle handle, std::int64_t& size) {
  size = 0;
  struct stat st;
  if (::fstat(Descriptor(handle), &st) != 0) return kAccessDenied;
  size = static_cast<std::int64_t>(st.st_size);
  return 0;
}

std::uint16_t SystemFileSystem::Close(FileHandle handle) {
  held_.Forget(handle);
  // Not retried on EINTR: on this system the descriptor is released either way.
  return ::close(Descriptor(handle)) == 0 ? 0 : kAccessDenied;
}

}  // namespace brevor
