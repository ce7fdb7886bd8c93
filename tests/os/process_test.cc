// A signal that ends the process waits for a write held whole, and only for that.
#include "os/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/support/ending_signals.h"

namespace brevor {
namespace {

struct Ended {
  std::string said;  // what the child wrote before it ended
  int signal = 0;    // the signal that ended it, or 0 when it exited
};

// Runs `body` in a forked child that reports its steps on a pipe.
template <typename Body>
Ended InChild(Body body) {
  int pipe_ends[2];
  EXPECT_EQ(::pipe(pipe_ends), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_ends[0]);
    const rlimit no_core = {0, 0};  // QUIT and XCPU would leave one in the test's folder
    ::setrlimit(RLIMIT_CORE, &no_core);
    PrepareProcess();
    body(pipe_ends[1]);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  Ended ended;
  char c;
  while (::read(pipe_ends[0], &c, 1) == 1) ended.said.push_back(c);
  ::close(pipe_ends[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

void Say(int fd, char c) {
  (void)!::write(fd, &c, 1);
}

// Every signal that would end the process, those that dump a core and the real-time ones too.
TEST(WholeWrite, AnEndingSignalWaitsForTheWriteAndEndsTheProcessAfterIt) {
  for (const testing::NamedSignal& ending : testing::CatchableEndingSignals()) {
    // A copy, not a structured binding: clang before 16 cannot capture a binding in a lambda.
    const int signal = ending.number;
    SCOPED_TRACE(ending.name);
    const Ended held = InChild([signal](int fd) {
      {
        const WholeWrite whole;
        ::raise(signal);
        Say(fd, 'w');  // the rest of the write
      }
      Say(fd, 'x');  // never: the process ends as the write is done
    });
    EXPECT_EQ(held.said, "w");
    EXPECT_EQ(held.signal, signal);

    const Ended at_once = InChild([signal](int fd) {
      Say(fd, 'a');
      ::raise(signal);
      Say(fd, 'x');  // never
    });
    EXPECT_EQ(at_once.said, "a");
    EXPECT_EQ(at_once.signal, signal);
  }
}

// Taken by another thread, an ending signal waits for the write this thread holds whole; with no
// write held, it ends the process at once.
TEST(WholeWrite, ASignalTakenByAnotherThreadWaitsForTheWriteToo) {
  const Ended held = InChild([](int fd) {
    {
      const WholeWrite whole;
      std::thread other([] { ::raise(SIGTERM); });  // raise signals the calling thread only
      other.join();
      Say(fd, 'w');
    }
    Say(fd, 'x');  // never
  });
  EXPECT_EQ(held.said, "w");
  EXPECT_EQ(held.signal, SIGTERM);

  const Ended ending = InChild([](int fd) {
    std::thread other([] {
      ::raise(SIGTERM);
      for (;;) ::pause();  // the process ends before this thread goes on
    });
    other.detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Say(fd, 'x');  // never
  });
  EXPECT_EQ(ending.said, "");
  EXPECT_EQ(ending.signal, SIGTERM);
}

// A signal ignored when the program started (nohup) stays ignored.
TEST(WholeWrite, AnIgnoredSignalStaysIgnored) {
  const Ended ended = InChild([](int fd) {
    ::signal(SIGHUP, SIG_IGN);
    PrepareProcess();
    ::raise(SIGHUP);
    Say(fd, 'a');
  });
  EXPECT_EQ(ended.said, "a");
  EXPECT_EQ(ended.signal, 0);
}

}  // namespace
}  // namespace brevor
