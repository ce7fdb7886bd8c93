#include <algorithm>

#include "os/standard_output.h"
#include "os/windows_api.h"

namespace brevor {
namespace {

// Consoles of older systems refuse single writes much larger than this.
constexpr std::size_t kMaxConsoleWrite = 16 * 1024;

bool WriteAll(DWORD which, std::string_view bytes) {
  // Bytes go out unchanged, in the console's own code page.
  const HANDLE out = ::GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(left, kMaxConsoleWrite));
    if (!::WriteFile(out, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

}  // namespace

// Whether `handle` writes into a file on a disk, and which.
bool DiskFileOf(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      ::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
    return false;
  }
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

StdoutTraits InspectStandardOutput() {
  StdoutTraits traits;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  traits.terminal = out != nullptr && out != INVALID_HANDLE_VALUE &&
                    ::GetFileType(out) == FILE_TYPE_CHAR && ::GetConsoleMode(out, &mode) != 0;
  // The console shows 0xB1 as the shade in its OEM code page; switched to UTF-8 it would not.
  traits.shade_in_utf8 = traits.terminal && ::GetConsoleOutputCP() == CP_UTF8;
  traits.stderr_apart = StandardErrorApart();
  traits.stdout_is_file = DiskFileOf(out, traits.stdout_file);
  traits.stderr_is_file = DiskFileOf(::GetStdHandle(STD_ERROR_HANDLE), traits.stderr_file);
  return traits;
}

bool WriteStandardOutput(std::string_view bytes) {
  return WriteAll(STD_OUTPUT_HANDLE, bytes);
}

bool WriteStandardError(std::string_view bytes) {
  return WriteAll(STD_ERROR_HANDLE, bytes);
}

bool StandardErrorApart() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return false;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return true;
  if (out == err) return false;
  const DWORD out_type = ::GetFileType(out);
  if (out_type != ::GetFileType(err)) return true;
  DWORD mode = 0;
  // Two console handles show on the one console window.
  if (::GetConsoleMode(out, &mode) != 0 && ::GetConsoleMode(err, &mode) != 0) return false;
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  if (out_type == FILE_TYPE_DISK && ::GetFileInformationByHandle(out, &a) &&
      ::GetFileInformationByHandle(err, &b)) {
    return a.dwVolumeSerialNumber != b.dwVolumeSerialNumber ||
           a.nFileIndexHigh != b.nFileIndexHigh || a.nFileIndexLow != b.nFileIndexLow;
  }
  // Pipes and other devices cannot be told apart: the line stays on standard output alone
  // rather than show twice.
  return false;
}

}  // namespace brevor
