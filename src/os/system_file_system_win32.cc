#include <algorithm>
#include <string>

#include "os/error_code.h"
#include "os/system_file_system.h"
#include "os/windows_api.h"

namespace brevor {
namespace {

// One ReadFile or WriteFile moves at most a DWORD of bytes; stay well below it.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE Handle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::uint16_t OpenFailure(DWORD error) {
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

// Which file a handle reaches, whatever name or link led to it. Devices such as NUL have no
// identity; they never count as the same file.
bool Identify(HANDLE h, FileIdentity& identity) {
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

}  // namespace

std::uint16_t SystemFileSystem::OpenExisting(std::string_view name, FileUse use,
                                             OpenedFile& opened) {
  opened = {};
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return kFileNotFound;
  // Read and write for us, read only for everyone else: the system itself refuses an open of
  // a file that another program (or this one) holds for writing.
  bool writable = true;
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
  if (h == INVALID_HANDLE_VALUE && use == FileUse::kRead &&
      (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)) {
    // An input on a read-only medium, or one this user may only read: nothing is ever written
    // to it. Sharing only reading still refuses a file another program holds for writing.
    writable = false;
    h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    error = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
  }
  if (h == INVALID_HANDLE_VALUE) return OpenFailure(error);
  FileIdentity identity;
  if (!Identify(h, identity)) {
    ::CloseHandle(h);
    return kAccessDenied;
  }
  if (held_.Holds(identity)) {
    ::CloseHandle(h);
    return kFileAlreadyLocked;
  }
  opened = {reinterpret_cast<FileHandle>(h), writable};
  held_.Add(opened.handle, identity);
  return 0;
}

std::uint16_t SystemFileSystem::CreateOrTruncate(std::string_view name) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return kAccessDenied;
  // OPEN_ALWAYS rather than CREATE_ALWAYS: a held file must be recognised before any byte of
  // it is lost. The share modes of the open input already refuse this open; the check is there
  // for whatever gets past them.
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kAccessDenied;
  std::uint16_t code = 0;
  FileIdentity identity;
  if (!Identify(h, identity) || held_.Holds(identity)) {
    code = kAccessDenied;
  } else if (::GetFileType(h) == FILE_TYPE_DISK) {
    // Devices such as NUL have no length to cut.
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) {
      code = kAccessDenied;
    }
  }
  if (!::CloseHandle(h) && code == 0) code = kAccessDenied;
  return code;
}

std::uint16_t SystemFileSystem::ReadAt(FileHandle handle, std::int64_t offset, char* data,
                                       std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    const auto want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    DWORD got = 0;
    if (!::ReadFile(Handle(handle), data + done, want, &got, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return kAccessDenied;
    }
    if (got == 0) break;  // end of the file
    done += got;
  }
  return 0;
}

std::uint16_t SystemFileSystem::WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                                        std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const auto want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    DWORD put = 0;
    // ERROR_DISK_FULL and the like, or nothing written at all.
    if (!::WriteFile(Handle(handle), data + done, want, &put, &at) || put == 0) {
      // A line cut short by a full disk would stand in the listing as a broken entry: the
      // file goes back to where the write began.
      if (done != 0) {
        LARGE_INTEGER begin;
        begin.QuadPart = offset;
        if (::SetFilePointerEx(Handle(handle), begin, nullptr, FILE_BEGIN)) {
          ::SetEndOfFile(Handle(handle));
        }
      }
      return kAccessDenied;
    }
    done += put;
  }
  return 0;
}

std::uint16_t SystemFileSystem::SizeOf(FileHandle handle, std::int64_t& size) {
  size = 0;
  // A device has no length; it reads as an empty file.
  if (::GetFileType(Handle(handle)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(Handle(handle), &length)) return kAccessDenied;
  size = length.QuadPart;
  return 0;
}

std::uint16_t SystemFileSystem::Close(FileHandle handle) {
  held_.Forget(handle);
  return ::CloseHandle(Handle(handle)) ? 0 : kAccessDenied;
}

}  // namespace brevor
