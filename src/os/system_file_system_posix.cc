#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "os/error_code.h"
#include "os/process.h"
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
    case ENAMETOOLONG:  // names the system cannot resolve
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:  // EACCES, EPERM, EROFS, EISDIR and every other refusal
      return kAccessDenied;
  }
}

// The refusals that mean writing is not permitted, where reading may still be.
bool RefusesWriting(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

int OpenDescriptor(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  // Started with a standard stream closed and nothing to fill it with, the system hands out
  // its number: the console would then write into the file.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

// Takes the lock without waiting: shared for a file read, exclusive for a file written. Other
// runs hold the same locks, so two runs never write one file, nor read a file another writes.
// 32 when another holds a lock that excludes this one; a file system without locks (some
// network shares) is used without.
std::uint16_t Lock(int fd, FileUse use) {
  const int operation = (use == FileUse::kRead ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (::flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? kFileAlreadyLocked : 0;
  }
  return 0;
}

}  // namespace

std::uint16_t SystemFileSystem::OpenExisting(std::string_view name, FileUse use,
                                             OpenedFile& opened) {
  opened = {};
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return kFileNotFound;
  bool writable = true;
  int fd = OpenDescriptor(path, O_RDWR);
  if (fd < 0 && use == FileUse::kRead && RefusesWriting(errno)) {
    // An input on a read-only medium, or one this user may only read: nothing is ever
    // written to it.
    writable = false;
    fd = OpenDescriptor(path, O_RDONLY);
  }
  if (fd < 0) return OpenFailure(errno, path);
  struct stat st;
  std::uint16_t code = 0;
  if (::fstat(fd, &st) != 0) {
    code = kAccessDenied;
  } else if (held_.Holds(IdentityOf(st))) {
    code = kFileAlreadyLocked;
  } else {
    code = Lock(fd, use);
  }
  if (code != 0) {
    ::close(fd);
    return code;
  }
  held_.Add(fd, IdentityOf(st));
  opened = {fd, writable};
  return 0;
}

std::uint16_t SystemFileSystem::CreateOrTruncate(std::string_view name) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return kAccessDenied;
  // Opened without O_TRUNC: a file this object or another run holds must be recognised before
  // any byte of it is lost, and the checks on the open descriptor cannot race with a rename.
  const int fd = OpenDescriptor(path, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return kAccessDenied;
  std::uint16_t code = 0;
  struct stat st;
  if (::fstat(fd, &st) != 0 || held_.Holds(IdentityOf(st))) {
    code = kAccessDenied;
  } else if (Lock(fd, FileUse::kWrite) != 0) {
    code = kAccessDenied;  // another run reads or writes it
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
  const WholeWrite whole;  // a line stands in the listing whole or not at all
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(Descriptor(handle), data + done, size - done,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A line cut short by a full disk would stand in the listing as a broken entry: the
      // file goes back to where the write began.
      if (done != 0 && ::ftruncate(Descriptor(handle), static_cast<off_t>(offset)) != 0) {
        // Nothing more can be done for the file: the failure is reported all the same.
      }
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
  // Not retried on EINTR: on this system the descriptor is released either way. Its lock goes
  // with it.
  return ::close(Descriptor(handle)) == 0 ? 0 : kAccessDenied;
}

}  // namespace brevor
