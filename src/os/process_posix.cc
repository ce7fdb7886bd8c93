#include <errno.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "os/process.h"

namespace brevor {
namespace {

// What a signal handler shares with the thread that writes the output, whichever thread takes
// the signal; a handler can reach nothing else. One word, so that a handler and the writer
// never miss each other: whether a line is being written, whether the process is ending by a
// signal (then no line may begin), and in the low byte the signal that waits for the line.
std::atomic<unsigned> write_state{0};
constexpr unsigned kWriting = 1u << 8;
constexpr unsigned kEnding = 1u << 9;
constexpr unsigned kSignalBits = 0xFF;
static_assert(std::atomic<unsigned>::is_always_lock_free);

// The signals whose default action ends the process and that a program may catch, but for the
// real-time ones, whose numbers the C library knows only at run time (see EndingSignals).
// SIGPIPE and SIGXFSZ are not among them: they are ignored (see PrepareProcess).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#if defined(SIGPWR)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
};
// Every signal number there is fits the low byte of write_state.
static_assert(NSIG - 1 <= static_cast<int>(kSignalBits));

// All of them, the real-time ones included.
sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kEndingSignals) sigaddset(&signals, signal);
#if defined(SIGRTMIN)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
#endif
  return signals;
}

// Ends the process by `signal` as its default action would, so that whoever started it sees
// the signal that ended it. From a handler the signal is blocked until the handler returns,
// and is then delivered.
void EndBy(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnEndingSignal(int signal) {
  const int saved_errno = errno;
  unsigned state = write_state.load();
  while ((state & kEnding) == 0) {
    if ((state & kWriting) != 0) {
      // A line is being written: it ends the process once the line is whole.
      if ((state & kSignalBits) != 0 ||
          write_state.compare_exchange_weak(state, state | static_cast<unsigned>(signal))) {
        break;
      }
    } else if (write_state.compare_exchange_weak(state, kEnding)) {
      EndBy(signal);
      break;
    }
  }
  errno = saved_errno;
}

}  // namespace

WholeWrite::WholeWrite() {
  unsigned state = 0;
  while (!write_state.compare_exchange_strong(state, kWriting)) {
    // Only the writing thread begins a line: the word holds nothing else but an end.
    if ((state & kEnding) != 0) {
      for (;;) ::pause();  // the process ends by the signal another thread took
    }
    state = 0;
  }
}

WholeWrite::~WholeWrite() {
  unsigned state = kWriting;
  if (write_state.compare_exchange_strong(state, 0)) return;
  // A signal came while the line was written: the process ends by it now.
  write_state.store(kEnding);
  EndBy(static_cast<int>(state & kSignalBits));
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
  // A run on two threads allocates on the one that computes, and a thread's first allocation
  // would reserve an arena of its own (64 MiB of address space, which a run under a memory
  // limit may not have): both share the process's.
#if defined(__GLIBC__)
  ::mallopt(M_ARENA_MAX, 1);
#endif
  // Any signal that would end the run lets the line being written finish first (see
  // WholeWrite); while its handler runs, the others wait. One ignored when the run started
  // (nohup, a job in the background) stays ignored.
  const sigset_t ending = EndingSignals();
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_mask = ending;
  action.sa_flags = SA_RESTART;
  // One call a signal, the start being short: each takes the handler and gives back the
  // disposition it had, and one that was ignored gets it again. Held back meanwhile, a signal
  // that comes finds either disposition whole, and one that was ignored is dropped as ever.
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &ending, &before);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction old_action {};
    if (sigismember(&ending, signal) != 1 || ::sigaction(signal, &action, &old_action) != 0) {
      continue;
    }
    if (old_action.sa_handler == SIG_IGN) ::sigaction(signal, &old_action, nullptr);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ProcessCommandLine ReadProcessCommandLine(int argc, char** argv) {
  ProcessCommandLine command_line;
  for (int i = 1; i < argc; ++i) command_line.words.emplace_back(argv[i]);
  return command_line;
}

}  // namespace brevor
