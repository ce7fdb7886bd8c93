#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include "os/process.h"

namespace brevor {

void PrepareProcess() {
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
}

std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

ProcessCommandLine ReadProcessCommandLine(int argc, char** argv) {
  ProcessCommandLine command_line;
  for (int i = 1; i < argc; ++i) command_line.words.emplace_back(argv[i]);
  return command_line;
}

}  // namespace brevor
