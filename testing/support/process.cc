#include "testing/support/process.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testing/support/files.h"

namespace brevor::testing {

std::string ProgramUnderTest() {
  const char* program = std::getenv("BREVOR_TEST_PROGRAM");
  if (program == nullptr || *program == '\0') return BREVOR_BINARY;
  // The program is started in the test's directory.
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(program, ignored);
  return absolute.empty() ? std::string(program) : absolute.string();
}

std::string ProgramCopyForEveryone(const TempDir& folder) {
  std::string program = folder.File("brevor");
  WriteFileBytes(program, ReadFileBytes(ProgramUnderTest()));
  if (::chmod(folder.path().c_str(), 0755) != 0 || ::chmod(program.c_str(), 0755) != 0) {
    throw std::runtime_error("cannot open " + program + " to everyone");
  }
  return program;
}

pid_t StartProgram(const Launch& launch) {
  const std::string program = launch.program.empty() ? ProgramUnderTest() : launch.program;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : launch.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (launch.environment) {
    for (const std::string& e : *launch.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }

  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (launch.processors > 0) {
    cpu_set_t mine;
    if (::sched_getaffinity(0, sizeof mine, &mine) != 0) return -1;
    int taken = 0;
    constexpr auto kCpus = static_cast<std::size_t>(CPU_SETSIZE);
    for (std::size_t cpu = 0; cpu < kCpus && taken < launch.processors; ++cpu) {
      if (CPU_ISSET(cpu, &mine)) {
        CPU_SET(cpu, &processors);
        ++taken;
      }
    }
  }

  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls from here on.
  if (launch.stdout_fd >= 0) {
    if (::dup2(launch.stdout_fd, STDOUT_FILENO) < 0) ::_exit(127);
  } else {
    ::close(STDOUT_FILENO);
  }
  if (launch.stderr_fd >= 0 && ::dup2(launch.stderr_fd, STDERR_FILENO) < 0) ::_exit(127);
  if (launch.stderr_fd == -1) ::close(STDERR_FILENO);
  if (launch.stdin_closed) {
    ::close(STDIN_FILENO);
  } else if (launch.stdin_fd >= 0) {
    if (::dup2(launch.stdin_fd, STDIN_FILENO) < 0) ::_exit(127);
  } else {
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (null_in < 0 || ::dup2(null_in, STDIN_FILENO) < 0) ::_exit(127);
    if (null_in != STDIN_FILENO) ::close(null_in);
  }
  if (launch.file_size_limit >= 0) {
    const rlim_t bytes = static_cast<rlim_t>(launch.file_size_limit);
    const rlimit limit = {bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
  }
  if (launch.address_space_limit >= 0) {
    const rlim_t bytes = static_cast<rlim_t>(launch.address_space_limit);
    const rlimit limit = {bytes, bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
  }
  if (launch.process_limit >= 0) {
    const rlim_t count = static_cast<rlim_t>(launch.process_limit);
    const rlimit limit = {count, count};
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(127);
  }
  if (launch.open_files_limit >= 0) {
    // Whatever the test's own runner left open would count against the limit: the program
    // starts with its three streams alone.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) ::close(fd);
    const rlim_t count = static_cast<rlim_t>(launch.open_files_limit);
    const rlimit limit = {count, count};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(127);
  }
  if (launch.core_size_limit >= 0) {
    const rlim_t bytes = static_cast<rlim_t>(launch.core_size_limit);
    const rlimit limit = {bytes, bytes};
    if (::setrlimit(RLIMIT_CORE, &limit) != 0) ::_exit(127);
  }
  if (launch.ignored_signals) {
    // Dispositions survive exec only as ignored or default, and the mask as it is.
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction action {};
      const bool ignored = std::find(launch.ignored_signals->begin(), launch.ignored_signals->end(),
                                     signal) != launch.ignored_signals->end();
      action.sa_handler = ignored ? SIG_IGN : SIG_DFL;
      (void)::sigaction(signal, &action, nullptr);  // KILL, STOP and the C library's own refuse
    }
    sigset_t none;
    sigemptyset(&none);
    if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0) ::_exit(127);
  }
  if (launch.processors > 0 && ::sched_setaffinity(0, sizeof processors, &processors) != 0) {
    ::_exit(127);
  }
  if (launch.unprivileged && !DropPrivileges()) ::_exit(kCannotDropPrivileges);
  if (::chdir(launch.directory.c_str()) != 0) ::_exit(127);
  if (launch.environment) {
    ::execve(program.c_str(), argv.data(), envp.data());
  } else {
    ::execv(program.c_str(), argv.data());
  }
  ::_exit(127);
}

int WaitForExit(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

namespace {

// A file of its own that nobody else can name: unlinked at once, gone when closed.
int CaptureFile() {
  char name[] = "/tmp/brevor-capture-XXXXXX";
  const int fd = ::mkostemp(name, O_CLOEXEC);
  if (fd >= 0) ::unlink(name);
  return fd;
}

std::string ReadCaptured(int fd) {
  ::lseek(fd, 0, SEEK_SET);
  std::string bytes = ReadToEnd(fd);
  ::close(fd);
  return bytes;
}

}  // namespace

ProcessResult RunProgram(Launch launch) {
  ProcessResult result;
  const int capture = CaptureFile();
  if (capture < 0) return result;
  launch.stdout_fd = capture;
  const int error = launch.capture_stderr ? CaptureFile() : -1;
  if (launch.capture_stderr) launch.stderr_fd = error;
  result.status = WaitForExit(StartProgram(launch));
  result.stdout_bytes = ReadCaptured(capture);
  if (error >= 0) result.stderr_bytes = ReadCaptured(error);
  return result;
}

ProcessResult RunProgram(const std::vector<std::string>& arguments, const std::string& directory) {
  Launch launch;
  launch.arguments = arguments;
  launch.directory = directory;
  return RunProgram(launch);
}

int RunInChild(const std::function<int()>& body, bool unprivileged) {
  // What this process has buffered must not be written once more by the child, as a
  // sanitizer's exit may do.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && !DropPrivileges()) ::_exit(kCannotDropPrivileges);
    ::_exit(body());
  }
  return WaitForExit(pid);
}

Pipe::Pipe() {
  if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

Pipe::~Pipe() {
  CloseReadEnd();
  CloseWriteEnd();
}

void Pipe::CloseReadEnd() {
  if (ends_[0] >= 0) ::close(ends_[0]);
  ends_[0] = -1;
}

void Pipe::CloseWriteEnd() {
  if (ends_[1] >= 0) ::close(ends_[1]);
  ends_[1] = -1;
}

std::string ReadUpTo(int fd, std::size_t limit) {
  std::string bytes;
  char chunk[65536];
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
    const ssize_t n = ::read(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string ReadThrough(int fd, char stop) {
  std::string bytes;
  char c;
  while (true) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.push_back(c);
    if (c == stop) break;
  }
  return bytes;
}

std::string ReadToEnd(int fd) {
  return ReadUpTo(fd, std::string::npos);
}

}  // namespace brevor::testing
