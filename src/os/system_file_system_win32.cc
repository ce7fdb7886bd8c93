#include <algorithm>
#include <string>

#include "os/error_code.h"
#include "os/process.h"
#include "os/system_file_system.h"
#include "os/windows_api.h"

namespace brevor {
namespace {

// One ReadFile or WriteFile moves at most a DWORD of bytes; stay well below it.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE Handle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::uint16_t OpenFailureCode(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:  // wildcards and the like: no file can have that name
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:  // names the system cannot resolve
    case ERROR_CANT_RESOLVE_FILENAME:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kFileAlreadyLocked;
    default:  // ERROR_ACCESS_DENIED (read-only, a directory, ...) and every other refusal
      return kAccessDenied;
  }
}

FileStatus OpenFailure(DWORD error) {
  const bool shared = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
  return {OpenFailureCode(error), static_cast<std::int32_t>(error),
          shared ? FailureCause::kHeldElsewhere : FailureCause::kSystem};
}

FileStatus LastFailure(std::uint16_t code) {
  return {code, static_cast<std::int32_t>(::GetLastError())};
}

// Which file a handle reaches, whatever name or link led to it. Devices such as NUL have no
// identity; they never count as the same file.
bool IdentityOfHandle(HANDLE h, FileIdentity& identity) {
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    identity.volume = ~std::uint64_t{0};  // no serial number is this wide
    identity.index = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// Takes the file into `held`, unless it is there already; the handle is closed when it is not
// taken.
FileStatus Hold(HeldFiles& held, HANDLE h, FileHandle& handle) {
  FileIdentity identity;
  if (!IdentityOfHandle(h, identity)) {
    const FileStatus status = LastFailure(kAccessDenied);
    ::CloseHandle(h);
    return status;
  }
  if (held.Holds(identity)) {
    ::CloseHandle(h);
    return {kFileAlreadyLocked, 0, FailureCause::kHeldByThisRun};
  }
  handle = reinterpret_cast<FileHandle>(h);
  held.Add(handle, identity);
  return {};
}

}  // namespace

FileStatus SystemFileSystem::OpenExisting(std::string_view name, FileHandle& handle) {
  handle = kNoFile;
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return {kFileNotFound, ERROR_FILE_NOT_FOUND};
  // Read for us, read only for everyone else: the system itself refuses an open of a file
  // that another program (or this one) holds for writing. The listing is never written.
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return OpenFailure(::GetLastError());
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    // A pipe or a device such as CON has no size to meter and may never end.
    ::CloseHandle(h);
    return {kAccessDenied, 0, FailureCause::kNotAFile};
  }
  return Hold(held_, h, handle);
}

FileStatus SystemFileSystem::CreateOrOpen(std::string_view name, FileHandle& handle) {
  handle = kNoFile;
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return {kFileNotFound, ERROR_FILE_NOT_FOUND};
  // OPEN_ALWAYS rather than CREATE_ALWAYS: a held file must be recognised, and may be looked
  // at, before any byte of it is lost. The one handle that is checked and emptied is the one
  // the lines are written with, so no other program can come between.
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Refused the making of a file that does not exist, the name is reported missing, as an
    // open of it would report it.
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) &&
        ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND) {
      return {kFileNotFound, static_cast<std::int32_t>(error)};
    }
    return OpenFailure(error);
  }
  return Hold(held_, h, handle);
}

FileStatus SystemFileSystem::Empty(FileHandle handle) {
  // Devices such as NUL have no length to cut.
  if (::GetFileType(Handle(handle)) != FILE_TYPE_DISK) return {};
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(Handle(handle), start, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(Handle(handle))) {
    return LastFailure(kAccessDenied);
  }
  return {};
}

FileStatus SystemFileSystem::ReadAt(FileHandle handle, std::int64_t offset, char* data,
                                    std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    const auto want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    DWORD got = 0;
    if (!::ReadFile(Handle(handle), data + done, want, &got, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return LastFailure(kAccessDenied);
    }
    if (got == 0) break;  // end of the file
    done += got;
  }
  return 0;
}

FileStatus SystemFileSystem::WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                                     std::size_t size) {
  const WholeWrite whole;  // a line stands in the listing whole or not at all
  std::size_t done = 0;
  while (done < size) {
    const auto want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    DWORD put = 0;
    // ERROR_DISK_FULL and the like, or nothing written at all.
    if (!::WriteFile(Handle(handle), data + done, want, &put, &at) || put == 0) {
      const FileStatus status = put == 0 && ::GetLastError() == ERROR_SUCCESS
                                    ? FileStatus(kAccessDenied, ERROR_DISK_FULL)
                                    : LastFailure(kAccessDenied);
      // A line cut short by a full disk would stand in the listing as a broken entry: the
      // file goes back to where the write began.
      if (done != 0) {
        LARGE_INTEGER begin;
        begin.QuadPart = offset;
        if (::SetFilePointerEx(Handle(handle), begin, nullptr, FILE_BEGIN)) {
          ::SetEndOfFile(Handle(handle));
        }
      }
      return status;
    }
    done += put;
  }
  return 0;
}

FileStatus SystemFileSystem::SizeOf(FileHandle handle, std::int64_t& size) {
  size = 0;
  // A device has no length; it reads as an empty file.
  if (::GetFileType(Handle(handle)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(Handle(handle), &length)) return LastFailure(kAccessDenied);
  size = length.QuadPart;
  return 0;
}

FileStatus SystemFileSystem::Close(FileHandle handle) {
  held_.Forget(handle);
  if (::CloseHandle(Handle(handle))) return {};
  return LastFailure(kAccessDenied);
}

bool SystemFileSystem::Identify(std::string_view name, FileIdentity& identity, std::int64_t& size) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return false;
  // No access asked and every sharing allowed: looking disturbs nobody.
  const HANDLE h =
      ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length{};
  const bool known = ::GetFileType(h) == FILE_TYPE_DISK && IdentityOfHandle(h, identity) &&
                     ::GetFileSizeEx(h, &length);
  ::CloseHandle(h);
  size = length.QuadPart;
  return known;
}

}  // namespace brevor
