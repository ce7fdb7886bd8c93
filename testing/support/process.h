// Starts the built program the way a user or a script would: in a directory of its own, with
// standard input from /dev/null and standard output wherever the test wants it (a capture
// file, a pipe read at the test's own pace, a terminal, or closed), optionally as an
// unprivileged user, under a file-size limit, with signals ignored from the start or with an
// environment of the test's choosing.
// Also runs set-up steps in a child process of their own.
#ifndef BREVOR_TESTING_SUPPORT_PROCESS_H_
#define BREVOR_TESTING_SUPPORT_PROCESS_H_

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/support/privileges.h"

namespace brevor::testing {

struct Launch {
  std::vector<std::string> arguments;
  std::string directory;          // the program starts in it
  int stdout_fd = -1;             // becomes its standard output; -1 leaves standard output closed
  bool unprivileged = false;      // see DropPrivileges
  long file_size_limit = -1;      // the most bytes a file may grow to (ulimit -f); -1: as it is
  long address_space_limit = -1;  // the most bytes of memory it may map (ulimit -v); -1: as it is
  long process_limit = -1;        // the most processes and threads its user may have (ulimit -u)
  long open_files_limit = -1;     // the most descriptors it may have open (ulimit -n); -1: as it is
  long core_size_limit = -1;      // the largest core file it may leave (ulimit -c); -1: as it is
  int processors = 0;             // held to the first this many of the test's processors; 0: all
  std::string program = {};       // what to run; empty: ProgramUnderTest()
  bool stdin_closed = false;      // standard input closed rather than from /dev/null
  int stdin_fd = -1;              // becomes its standard input, where not -1 (nor closed)
  int stderr_fd = -2;             // becomes its standard error; -1 closes it; -2 leaves the test's
  bool capture_stderr = false;    // RunProgram keeps standard error in stderr_bytes
  /// Exactly these variables ("NAME=value"); without it, the test's own environment.
  std::optional<std::vector<std::string>> environment = {};
  /// Exactly these signals ignored from the start (as nohup or a shell's background job
  /// leaves them), every other at its default action and none blocked; without it, as the
  /// test's own process has them.
  std::optional<std::vector<int>> ignored_signals = {};
};

/// The program the end-to-end tests run: the one just built, or the command that the
/// environment variable BREVOR_TEST_PROGRAM names (such as a wrapper that runs another build of
/// it under an emulator), taken as an absolute path.
std::string ProgramUnderTest();

/// Whether `program` is started by the system's dynamic loader, which loads what LD_PRELOAD
/// names into it: false for a program linked statically. Anything that is no ELF program (a
/// wrapper script) counts as loaded, since what it runs sees the same environment.
bool LoadsPreloadedLibraries(const std::string& program);

/// The bytes the system maps for `program`'s own segments, 0 for anything that is no ELF
/// program.
std::size_t LoadedBytes(const std::string& program);

class TempDir;

/// A copy of the program under test in `folder`, which it opens to everyone: what a run as
/// the unprivileged user starts, since the build may sit below a folder only root may enter.
std::string ProgramCopyForEveryone(const TempDir& folder);

/// Starts the program; the process id, or -1. Descriptors the test holds must be
/// close-on-exec, or the program holds them too.
pid_t StartProgram(const Launch& launch);

/// How long a program the tests start may run before it counts as hung: the seconds that the
/// environment variable BREVOR_PROGRAM_DEADLINE gives, or else the build's own, scaled as the
/// tests' time limits are for the builds that run slower (and below them, so that a hang is
/// told here, by name, before the test is stopped).
int ProgramDeadlineSeconds();

/// The exit status, or -1 when the process did not exit normally. A program StartProgram
/// started that is still running at the deadline is killed, even while the test still reads
/// its output (so that the reading ends); std::runtime_error then tells which command hung,
/// and the test fails with that, its other checks unmade.
int WaitForExit(pid_t pid);

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string stdout_bytes;
  std::string stderr_bytes;  // when asked for (Launch::capture_stderr)
};

/// Runs the launch to its end with its standard output captured in a file.
ProcessResult RunProgram(Launch launch);
/// The same for `arguments` in `directory`.
ProcessResult RunProgram(const std::vector<std::string>& arguments, const std::string& directory);

/// Runs `body` in a forked child (as an unprivileged user when asked) and returns the status it
/// exits with, kCannotDropPrivileges, or -1. A child that outlives twice the program deadline
/// is killed as a hung program is; an exception out of `body` ends the child with
/// kChildThrew, its text on standard error.
int RunInChild(const std::function<int()>& body, bool unprivileged = false);
inline constexpr int kChildThrew = 125;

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

/// Reads up to `limit` bytes, fewer only when the writing side is gone (end of file on a pipe,
/// EIO on a terminal's master side).
std::string ReadUpTo(int fd, std::size_t limit);
/// Reads until the first `stop` byte has come (it is included) or the writing side is gone.
std::string ReadThrough(int fd, char stop);
/// Reads everything until the writing side is gone.
std::string ReadToEnd(int fd);

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_PROCESS_H_
