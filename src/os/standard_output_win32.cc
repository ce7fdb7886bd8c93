#include <algorithm>

#include "os/standard_output.h"
#include "os/windows_api.h"

namespace brevor {
namespace {

// Consoles of older systems refuse single writes much larger than this.
constexpr std::size_t kMaxConsoleWrite = 16 * 1024;

}  // namespace

StdoutTraits InspectStandardOutput() {
  StdoutTraits traits;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  traits.terminal = out != nullptr && out != INVALID_HANDLE_VALUE &&
                    ::GetFileType(out) == FILE_TYPE_CHAR && ::GetConsoleMode(out, &mode) != 0;
  // The console shows 0xB1 as the shade in its OEM code page; switched to UTF-8 it would not.
  traits.shade_in_utf8 = traits.terminal && ::GetConsoleOutputCP() == CP_UTF8;
  return traits;
}

bool WriteStandardOutput(std::string_view bytes) {
  // Bytes go out unchanged, in the console's own code page.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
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

}  // namespace brevor
