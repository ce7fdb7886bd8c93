#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "os/process.h"

namespace brevor {
namespace {

// What a signal handler shares with the writing thread; a handler can reach nothing else.
std::atomic<bool> writing_whole{false};
std::atomic<int> deferred_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Ends the process by `signal` as its default action would, so that whoever started it sees
// the signal that ended it.
void EndBy(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // from the handler, delivered once it returns: the signal is blocked there
}

void OnEndingSignal(int signal) {
  const int saved_errno = errno;
  if (writing_whole.load()) {
    deferred_signal.store(signal);
  } else {
    EndBy(signal);
  }
  errno = saved_errno;
}

}  // namespace

WholeWrite::WholeWrite() {
  writing_whole.store(true);
}

WholeWrite::~WholeWrite() {
  writing_whole.store(false);
  // A signal that came after this point finds no write in progress and ends the process itself.
  if (const int signal = deferred_signal.exchange(0); signal != 0) EndBy(signal);
}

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
  // A signal that ends the run lets the line being written finish first (see WholeWrite).
  // One ignored when the run started (nohup, a job in the background) stays ignored.
  for (const int signal : kEndingSignals) {
    struct sigaction old_action {};
    if (::sigaction(signal, nullptr, &old_action) != 0 || old_action.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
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
