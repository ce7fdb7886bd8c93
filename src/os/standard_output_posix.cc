#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/standard_output.h"
#include "os/system_calls.h"

namespace brevor {
namespace {

// Whether the user's locale gives character types the UTF-8 character set. Only that category
// is consulted, and it goes back to "C" at once, so nothing else the run does depends on it.
bool CharacterSetIsUtf8() {
  if (::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr &&
                    (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
  ::setlocale(LC_CTYPE, "C");
  return utf8;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = WriteStream(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking output (as log collectors hand out) with a slow reader: every byte
        // is still delivered, once there is room for it.
        pollfd out = {fd, POLLOUT, 0};
        if (::poll(&out, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return false;  // gone (EPIPE, EBADF, ...): the bytes are dropped
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Whether `fd` writes into a regular file, and which.
bool RegularFileOf(int fd, FileIdentity& identity) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

StdoutTraits InspectStandardOutput() {
  StdoutTraits traits;
  traits.terminal = ::isatty(STDOUT_FILENO) == 1;
  // A UTF-8 terminal shows the byte 0xB1 as garbage; files and pipes keep it as it is.
  traits.shade_in_utf8 = traits.terminal && CharacterSetIsUtf8();
  traits.stderr_apart = StandardErrorApart();
  traits.stdout_is_file = RegularFileOf(STDOUT_FILENO, traits.stdout_file);
  traits.stderr_is_file = RegularFileOf(STDERR_FILENO, traits.stderr_file);
  return traits;
}

bool WriteStandardOutput(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes);
}

bool WriteStandardError(std::string_view bytes) {
  return WriteAll(STDERR_FILENO, bytes);
}

bool StandardErrorApart() {
  struct stat out;
  struct stat err;
  if (::fstat(STDERR_FILENO, &err) != 0) return false;
  if (::fstat(STDOUT_FILENO, &out) != 0) return true;
  return out.st_dev != err.st_dev || out.st_ino != err.st_ino;
}

}  // namespace brevor
