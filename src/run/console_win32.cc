#include <algorithm>

#include "run/console.h"
#include "text/windows_api.h"

namespace brevor {
namespace {

// Consoles of older systems refuse single writes much larger than this.
constexpr std::size_t kMaxConsoleWrite = 16 * 1024;

}  // namespace

void StdoutConsole::Write(std::string_view bytes) {
  if (!bytes.empty()) last_byte_ = bytes.back();
  // Bytes go out unchanged, in the console's own code page. A missing, closed or broken
  // standard output must not end the conversion: the bytes are dropped.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(left, kMaxConsoleWrite));
    if (!::WriteFile(out, p, chunk, &written, nullptr) || written == 0) return;
    p += written;
    left -= written;
  }
}

}  // namespace brevor
