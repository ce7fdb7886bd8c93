// Starts the built program: as an unprivileged user, with its standard output on a pipe that
// the test reads at its own pace, or closed, under a file-size limit; and runs set-up steps in
// a child process of their own. RunProgram (process.h) is built on it.
#ifndef BREVOR_TESTS_SUPPORT_CHILD_PROCESS_H_
#define BREVOR_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace brevor::testing {

/// Exit status of a child that was to give up root and could not.
inline constexpr int kCannotDropPrivileges = 200;

struct Launch {
  std::vector<std::string> arguments;
  std::string directory;      // the program starts in it
  int stdout_fd = -1;         // becomes its standard output; -1 leaves standard output closed
  bool unprivileged = false;  // as user and group 65534 when the test runs as root, so that
                              // permission bits bind
  long file_size_limit = -1;  // the most bytes a file may grow to (ulimit -f); -1: as it is
  std::string program = {};   // what to run; empty: ProgramUnderTest()
};

/// Starts the program (ProgramUnderTest() unless the launch names one) with standard input from
/// /dev/null; the process id, or -1. Descriptors the test holds must be close-on-exec, or the
/// program holds them too.
pid_t StartProgram(const Launch& launch);

/// The exit status, or -1 when the process did not exit normally.
int WaitForExit(pid_t pid);

/// Runs `body` in a forked child and returns the status it exits with, or -1.
int RunInChild(const std::function<int()>& body);

/// A pipe whose two ends are closed on exec and when the object goes.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }
  void CloseReadEnd();
  void CloseWriteEnd();

 private:
  int ends_[2] = {-1, -1};
};

/// Reads up to `limit` bytes, fewer only when the writing side is gone.
std::string ReadUpTo(int fd, std::size_t limit);
/// Reads until the first `stop` byte has come (it is included) or the writing side is gone.
std::string ReadThrough(int fd, char stop);
/// Reads everything until the writing side is gone.
std::string ReadToEnd(int fd);

}  // namespace brevor::testing

#endif  // BREVOR_TESTS_SUPPORT_CHILD_PROCESS_H_
