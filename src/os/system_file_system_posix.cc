#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "os/error_code.h"
#include "os/process.h"
#include "os/system_calls.h"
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

std::uint16_t OpenFailureCode(int error, const std::string& name) {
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

FileStatus OpenFailure(int error, const std::string& name) {
  return {OpenFailureCode(error, name), error};
}

// Takes the lock of a regular file without waiting: shared for a file read, exclusive for a
// file written. Other runs hold the same locks, so two runs never write one file, nor read a
// file another writes. A file system without locks (some network shares) is used without.
FileStatus Lock(int fd, int operation) {
  while (::flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      return {kFileAlreadyLocked, EWOULDBLOCK, FailureCause::kHeldElsewhere};
    }
    return {};
  }
  return {};
}

// Takes the file into `held` (and under its lock, where it has one) unless it is there already.
FileStatus Hold(HeldFiles& held, int fd, const struct stat& st, int lock) {
  FileStatus status;
  if (held.Holds(IdentityOf(st))) {
    status = {kFileAlreadyLocked, 0, FailureCause::kHeldByThisRun};
  } else if (S_ISREG(st.st_mode)) {
    status = Lock(fd, lock);
  }
  if (status != 0) return status;
  held.Add(fd, IdentityOf(st));
  return {};
}

// The refusals that mean a file may not be made where it is, whether or not it exists.
bool RefusesMaking(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

int SystemFileSystem::OpenDescriptor(const std::string& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  bool taken = fd <= STDERR_FILENO;
  held_.ForEach([&](FileHandle held) { taken = taken || held == fd; });
  if (fd < 0 || !taken) return fd;
  // Descriptors 0 to 2 are the standard streams' numbers: started with one of them closed and
  // nothing to fill it with, the system hands out its number, and the console would write into
  // the file. A number a held file has in another thread's table would name two files.
  const int moved =
      ::fcntl(fd, F_DUPFD_CLOEXEC, static_cast<int>(held_.highest(STDERR_FILENO)) + 1);
  // No number that high under the limit on open files: the same as no number at all.
  const int error = moved < 0 && errno == EINVAL ? EMFILE : errno;
  ::close(fd);
  errno = error;
  return moved;
}

FileStatus SystemFileSystem::OpenExisting(std::string_view name, FileHandle& handle) {
  handle = kNoFile;
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return {kFileNotFound, ENOENT};
  if (held_.empty()) opening_thread_ = static_cast<std::uintptr_t>(::pthread_self());
  // Without O_NONBLOCK a FIFO would hold the open until a writer came.
  const int fd = OpenDescriptor(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return OpenFailure(errno, path);
  struct stat st;
  FileStatus status;
  if (::fstat(fd, &st) != 0) {
    status = {kAccessDenied, errno};
  } else if (S_ISDIR(st.st_mode)) {
    status = {kAccessDenied, EISDIR, FailureCause::kNotAFile};
  } else if (!S_ISREG(st.st_mode)) {
    // A pipe, a device or a socket has no size to meter and may never end.
    status = {kAccessDenied, 0, FailureCause::kNotAFile};
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    status = {kAccessDenied, errno};
  } else {
    status = Hold(held_, fd, st, LOCK_SH);
  }
  if (status != 0) {
    ::close(fd);
    return status;
  }
  handle = fd;
  return {};
}

FileStatus SystemFileSystem::CreateOrOpen(std::string_view name, FileHandle& handle) {
  handle = kNoFile;
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return {kFileNotFound, ENOENT};
  const auto this_thread = static_cast<std::uintptr_t>(::pthread_self());
  if (held_.empty()) {
    opening_thread_ = this_thread;
  } else if (opening_thread_ != this_thread) {
    WriteOnATableOfItsOwn(held_);
    opening_thread_ = this_thread;  // once: this thread's own files are in its table now
  }
  // Opened without O_TRUNC: a file this object or another run holds must be recognised before
  // any byte of it is lost. What is checked, locked, looked at and emptied is the one open
  // descriptor, so nothing can come between, not even a rename.
  const int fd = OpenDescriptor(path, O_RDWR | O_CREAT, 0666);
  if (fd < 0) {
    const int error = errno;
    // Refused the making of a file that does not exist (a directory or medium that may not be
    // written), the name is reported missing, as an open of it would report it.
    struct stat st;
    if (RefusesMaking(error) && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
      return {OpenFailureCode(ENOENT, path), error};
    }
    return OpenFailure(error, path);
  }
  struct stat st;
  FileStatus status;
  if (::fstat(fd, &st) != 0) {
    status = {kAccessDenied, errno};
  } else {
    status = Hold(held_, fd, st, LOCK_EX);
  }
  if (status != 0) {
    ::close(fd);
    return status;
  }
  handle = fd;
  return {};
}

FileStatus SystemFileSystem::Empty(FileHandle handle) {
  struct stat st;
  if (::fstat(Descriptor(handle), &st) != 0) return {kAccessDenied, errno};
  // Devices such as /dev/null have no length to cut.
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return {};
  if (::ftruncate(Descriptor(handle), 0) != 0) return {kAccessDenied, errno};
  return {};
}

FileStatus SystemFileSystem::ReadAt(FileHandle handle, std::int64_t offset, char* data,
                                    std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t n = ReadSome(Descriptor(handle), data + done, size - done,
                               offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return {kAccessDenied, errno};
    }
    if (n == 0) break;  // end of the file
    done += static_cast<std::size_t>(n);
  }
  return {};
}

FileStatus SystemFileSystem::WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                                     std::size_t size) {
  const WholeWrite whole;  // a line stands in the listing whole or not at all
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = WriteSome(Descriptor(handle), data + done, size - done,
                                offset + static_cast<std::int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that wrote nothing and reported nothing is a full disk.
      const int error = n < 0 ? errno : ENOSPC;
      // A line cut short by a full disk would stand in the listing as a broken entry: the
      // file goes back to where the write began.
      if (done != 0 && ::ftruncate(Descriptor(handle), static_cast<off_t>(offset)) != 0) {
        // Nothing more can be done for the file: the failure is reported all the same.
      }
      return {kAccessDenied, error};
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

FileStatus SystemFileSystem::SizeOf(FileHandle handle, std::int64_t& size) {
  size = 0;
  struct stat st;
  if (::fstat(Descriptor(handle), &st) != 0) return {kAccessDenied, errno};
  size = static_cast<std::int64_t>(st.st_size);
  return {};
}

FileStatus SystemFileSystem::Close(FileHandle handle) {
  held_.Forget(handle);
  // Not retried on EINTR: on this system the descriptor is released either way. Its lock goes
  // with it.
  if (::close(Descriptor(handle)) == 0) return {};
  return {kAccessDenied, errno};
}

bool SystemFileSystem::Identify(std::string_view name, FileIdentity& identity, std::int64_t& size) {
  const std::string path(name);
  struct stat st;
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return false;
  }
  identity = IdentityOf(st);
  size = static_cast<std::int64_t>(st.st_size);
  return true;
}

}  // namespace brevor
