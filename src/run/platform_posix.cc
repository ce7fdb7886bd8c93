#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "run/platform.h"
#include "text/command_line.h"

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

}  // namespace

StdoutTraits PrepareConsole() {
  // Started with standard input, output or error closed (brevor in out >&-), the next file
  // opened would take that number, and the console would write its meter into the listing.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = ::open("/dev/null", O_RDWR);  // the lowest free number: fd itself
      if (null >= 0 && null != fd) ::close(null);
    }
  }

  // A reader that goes away (brevor ... | head) must not end the conversion: the console
  // write then just fails, and the output file is still written to its end.
  ::signal(SIGPIPE, SIG_IGN);
  // Nor may a write beyond the file-size limit (ulimit -f): it fails as on a full disk, and
  // the run reports it and ends with the lines written before kept.
  ::signal(SIGXFSZ, SIG_IGN);

  StdoutTraits traits;
  traits.terminal = ::isatty(STDOUT_FILENO) == 1;
  // A UTF-8 terminal shows the byte 0xB1 as garbage; files and pipes keep it as it is.
  traits.shade_in_utf8 = traits.terminal && CharacterSetIsUtf8();
  return traits;
}

std::string ProcessCommandTail(int argc, char** argv) {
  // The shell has already cut the words; quote them again so the tail cuts back to them.
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return CommandTailFromArguments(arguments);
}

}  // namespace brevor
