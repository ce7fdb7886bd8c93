#include "testing/support/process.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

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

bool LoadsPreloadedLibraries(const std::string& program) {
  const std::string bytes = ReadFileBytes(program);
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header || bytes.compare(0, SELFMAG, ELFMAG) != 0 ||
      bytes[EI_CLASS] != ELFCLASS64) {
    return true;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    const std::size_t at = header.e_phoff + i * header.e_phentsize;
    Elf64_Phdr segment;
    if (at + sizeof segment > bytes.size()) break;
    std::memcpy(&segment, bytes.data() + at, sizeof segment);
    if (segment.p_type == PT_INTERP) return true;  // the loader that preloads
  }
  return false;
}

std::size_t LoadedBytes(const std::string& program) {
  const std::string bytes = ReadFileBytes(program);
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header || bytes.compare(0, SELFMAG, ELFMAG) != 0 ||
      bytes[EI_CLASS] != ELFCLASS64) {
    return 0;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  std::size_t loaded = 0;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    const std::size_t at = header.e_phoff + i * header.e_phentsize;
    Elf64_Phdr segment;
    if (at + sizeof segment > bytes.size()) break;
    std::memcpy(&segment, bytes.data() + at, sizeof segment);
    if (segment.p_type == PT_LOAD) loaded += segment.p_memsz;
  }
  return loaded;
}

std::string ProgramCopyForEveryone(const TempDir& folder) {
  std::string program = folder.File("brevor");
  WriteFileBytes(program, ReadFileBytes(ProgramUnderTest()));
  if (::chmod(folder.path().c_str(), 0755) != 0 || ::chmod(program.c_str(), 0755) != 0) {
    throw std::runtime_error("cannot open " + program + " to everyone");
  }
  return program;
}

#ifndef BREVOR_PROGRAM_DEADLINE_SECONDS
#define BREVOR_PROGRAM_DEADLINE_SECONDS 20
#endif

int ProgramDeadlineSeconds() {
  const char* set = std::getenv("BREVOR_PROGRAM_DEADLINE");
  if (set != nullptr && *set != '\0') {
    const long seconds = std::strtol(set, nullptr, 10);
    if (seconds > 0) return static_cast<int>(std::min(seconds, 86400L));
  }
  return BREVOR_PROGRAM_DEADLINE_SECONDS;
}

namespace {

// The programs started and not yet waited for, each with the moment it counts as hung. A
// thread of the test kills one that outlives it even while the test is still reading its
// output, which would otherwise never end; WaitForExit then tells which command it was.
class Watchdog {
 public:
  static Watchdog& Of() {
    // Never destroyed: its thread may still look while the test process ends.
    static Watchdog* const watchdog = new Watchdog;
    return *watchdog;
  }

  void Watch(pid_t pid, std::string command) {
    // A descriptor of this very process: signalled through it, a program reaped by a test's
    // own waitpid can never be mistaken for a later process of the same number.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(ProgramDeadlineSeconds());
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
      running_ = true;
      std::thread([this] { Patrol(); }).detach();
    }
    watched_.push_back({pid, process, deadline, std::move(command), false});
  }

  /// Forgets the process, which has ended (and is not reaped yet); its command when the
  /// watchdog killed it, else empty.
  std::string Forget(pid_t pid) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string killed;
    for (auto w = watched_.begin(); w != watched_.end(); ++w) {
      if (w->pid != pid) continue;
      if (w->killed) killed = w->command;
      if (w->process >= 0) ::close(w->process);
      watched_.erase(w);
      break;
    }
    return killed;
  }

  /// The command a process was started with.
  std::string CommandOf(pid_t pid) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Watched& w : watched_) {
      if (w.pid == pid) return w.command;
    }
    return "process " + std::to_string(pid);
  }

 private:
  struct Watched {
    pid_t pid;
    int process;  // its pidfd, or -1
    std::chrono::steady_clock::time_point deadline;
    std::string command;
    bool killed;
  };

  Watchdog() {
    // A fork must not copy the lock held. A child of the test starts no thread of its own (a
    // child of a process with threads may not, under ThreadSanitizer): there, only the waits
    // keep the deadline.
    ::pthread_atfork([] { Of().mutex_.lock(); }, [] { Of().mutex_.unlock(); },
                     [] {
                       Watchdog& w = Of();
                       w.mutex_.unlock();
                       w.running_ = true;
                       w.watched_.clear();
                     });
  }

  void Patrol() {
    while (true) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto now = std::chrono::steady_clock::now();
      const std::lock_guard<std::mutex> lock(mutex_);
      for (Watched& w : watched_) {
        if (w.killed || now < w.deadline || w.process < 0) continue;
        ::syscall(SYS_pidfd_send_signal, w.process, SIGKILL, nullptr, 0);
        w.killed = true;
      }
    }
  }

  std::mutex mutex_;
  std::vector<Watched> watched_;
  bool running_ = false;  // a thread patrols, or none may start here (in a child)
};

}  // namespace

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
  if (pid > 0) {
    std::string command = program;
    for (const std::string& a : launch.arguments) command += " " + a;
    Watchdog::Of().Watch(pid, std::move(command));
  }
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

namespace {

// Whether the process has ended (it may then be reaped) before `deadline`.
bool EndsBefore(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // A descriptor of the process, readable once it has ended: no polling where the system has
  // one.
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  auto sleep = std::chrono::microseconds(100);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (process >= 0) {
      pollfd ended = {process, POLLIN, 0};
      const int ready =
          ::poll(&ended, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
      if (ready > 0) {
        ::close(process);
        return true;
      }
      if (ready < 0 && errno != EINTR) break;
    } else {
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid) {
        return true;
      }
      if (errno == ECHILD) return true;  // not ours: waitpid will say so
      std::this_thread::sleep_for(sleep);
      sleep = std::min(sleep * 2, std::chrono::microseconds(20000));
    }
  }
  if (process >= 0) ::close(process);
  return false;
}

std::string Hung(const std::string& command, int seconds) {
  return "hung: " + command + " was still running after " + std::to_string(seconds) +
         " s, and was killed";
}

// `signal`, where given, learns the signal that ended the process (0 for none).
int WaitWithin(pid_t pid, int seconds, int* signal = nullptr) {
  if (signal != nullptr) *signal = 0;
  if (pid < 0) return -1;
  Watchdog& watchdog = Watchdog::Of();
  if (!EndsBefore(pid, std::chrono::steady_clock::now() + std::chrono::seconds(seconds))) {
    const std::string command = watchdog.CommandOf(pid);
    ::kill(pid, SIGKILL);
    watchdog.Forget(pid);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw std::runtime_error(Hung(command, seconds));
  }
  // Ended and not yet reaped: the number is still this process's.
  const std::string killed = watchdog.Forget(pid);
  if (!killed.empty()) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw std::runtime_error(Hung(killed, ProgramDeadlineSeconds()));
  }
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done == pid && WIFSIGNALED(status) && signal != nullptr) *signal = WTERMSIG(status);
  if (done != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

int WaitForExit(pid_t pid) {
  return WaitWithin(pid, ProgramDeadlineSeconds());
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
  result.status = WaitWithin(StartProgram(launch), ProgramDeadlineSeconds(), &result.signal);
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
    // Nothing may leave the child but its status: past here it would go on as the test.
    try {
      ::_exit(body());
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "in a child of the test: %s\n", failure.what());
    } catch (...) {
      std::fprintf(stderr, "in a child of the test: an exception\n");
    }
    ::_exit(kChildThrew);
  }
  // The child may run the program itself, up to its own deadline.
  return WaitWithin(pid, 2 * ProgramDeadlineSeconds());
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
