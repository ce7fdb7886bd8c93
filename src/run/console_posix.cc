#include <errno.h>
#include <unistd.h>

#include "run/console.h"

namespace brevor {

void StdoutConsole::Write(std::string_view bytes) {
  if (!bytes.empty()) last_byte_ = bytes.back();
  // A closed or broken standard output must not end the conversion: the bytes are dropped.
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace brevor
