#include <string.h>

#include "os/system_error.h"

namespace brevor {
namespace {

// strerror_r comes in two forms, and which one the C library gives depends on its feature
// macros: the GNU one returns the text, the POSIX one fills the buffer.
[[maybe_unused]] const char* TextOf(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* TextOf(const char* result, const char* /*buffer*/) {
  return result;
}

}  // namespace

std::string SystemErrorText(std::int32_t error) {
  char buffer[256] = {};
  const char* text = TextOf(::strerror_r(error, buffer, sizeof buffer), buffer);
  if (text == nullptr || *text == '\0') return "error " + std::to_string(error);
  return text;
}

}  // namespace brevor
