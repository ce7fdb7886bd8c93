#include "os/system_error.h"
#include "os/windows_api.h"

namespace brevor {

std::string SystemErrorText(std::int32_t error) {
  char buffer[512];
  const DWORD size =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer,
                       sizeof buffer, nullptr);
  std::string text(buffer, size);
  // The system's messages end with a period and CR LF; one line is wanted, as on POSIX.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(error);
  return text;
}

}  // namespace brevor
