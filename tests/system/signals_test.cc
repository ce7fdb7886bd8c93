// The built program stopped by a signal that would end it (an interrupt, a hang-up, a
// termination request, a timer, a user's or a real-time signal) in the middle of a long
// listing, on one thread and on two, the signal sent to each of its threads in turn: the output
// always ends with a whole line, and the process ends by that signal. Which signals a running
// program catches and which it leaves ignored is read from the system's own account of it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/support/ending_signals.h"
#include "testing/support/files.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

using testing::CatchableEndingSignals;
using testing::NamedSignal;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Entries whose descriptions run over 100 lines each, so that every output line is cut at 4,000
// columns: a line written spans pages, where a signal could cut it short.
std::string ListingOfLongLines(int entries) {
  std::string listing;
  for (int e = 0; e < entries; ++e) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "L%07d.ZIP %8d  01-02-95  ", e, 1000 + e);
    listing += entry + std::string("Long line ") + std::to_string(e) + "\r\n";
    for (int k = 0; k < 100; ++k) {
      listing += std::string(31, ' ') + "| piece " + std::to_string(k) + " of entry " +
                 std::to_string(e) + " goes on and on\r\n";
    }
  }
  return listing;
}

// A signal taken between a check and the write it lets begin came through about once in a
// hundred runs: enough rounds for that. A sanitized program runs many times slower, and
// takes fewer: what it checks is there whatever the timing.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 6;
#else
constexpr int kRounds = 60;
#endif

// The listing, written once for all the runs of a test, and what a run to its end makes of it.
struct LongListing {
  LongListing() {
    WriteFileBytes(dir.File("input.dir"), ListingOfLongLines(2500));
    status = testing::RunProgram({"input.dir", "files.bbs", "4000"}, dir.path()).status;
    whole = ReadFileBytes(dir.File("files.bbs"));
  }
  std::string input() const { return dir.File("input.dir"); }

  TempDir dir;
  int status = -1;
  std::string whole;
};

std::size_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// Starts the program on the listing in `dir`, held to `processors` (0: all of the test's), with
// exactly the signals `ignored` ignored from the start and no core file left by any, and waits
// until it is well into the listing, with lines being written. -1 when it cannot start.
pid_t StartWriting(const LongListing& listing, const TempDir& dir, int processors,
                   const std::vector<int>& ignored = {}) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return -1;
  testing::Launch launch{{listing.input(), "files.bbs", "4000"}, dir.path(), null};
  launch.processors = processors;
  launch.core_size_limit = 0;  // QUIT and XCPU dump one
  launch.ignored_signals = ignored;
  const pid_t pid = testing::StartProgram(launch);
  ::close(null);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pid > 0 && FileSize(dir.File("files.bbs")) < 200'000 &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return pid;
}

// A field of a /proc status file, such as "SigCgt" (empty when there is none).
std::string StatusField(const std::string& status_file, const std::string& field) {
  const std::string text = ReadFileBytes(status_file);
  const std::size_t at = text.find("\n" + field + ":");
  if (at == std::string::npos) return "";
  const std::size_t begin = text.find_first_not_of(" \t", at + field.size() + 2);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find('\n', begin) - begin);
}

// Whether a set of signals as /proc shows it (hexadecimal, signal 1 its lowest bit) holds
// `signal`.
bool MaskHolds(const std::string& mask, int signal) {
  const auto bit = static_cast<std::size_t>(signal - 1);
  if (bit / 4 >= mask.size()) return false;
  const std::string digit(1, mask[mask.size() - 1 - bit / 4]);
  return ((std::stoul(digit, nullptr, 16) >> (bit % 4)) & 1) != 0;
}

// The threads of the run that can take `signal`, the first one (the one that writes) first. A
// sanitizer's own thread blocks every signal, and is not among them.
std::vector<pid_t> ThreadsTaking(pid_t pid, int signal) {
  std::vector<pid_t> threads;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string blocked = StatusField(folder + "/" + entry->d_name + "/status", "SigBlk");
      if (!MaskHolds(blocked, signal)) {
        threads.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
      }
    }
    ::closedir(dir);
  }
  std::partition(threads.begin(), threads.end(), [pid](pid_t thread) { return thread == pid; });
  return threads;
}

int ProcessorsOfTheTest() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Sends `signal` to a run on `threads` threads (1 or 2) while it writes its lines, to its writing
// thread when `to_writer` and otherwise to the other one (the only one when it is the writing
// one): the run ends by that signal, and its output ends in a whole line that the whole run also
// writes. Counts the runs the signal ended in `ended` (one may be done before it comes).
void SignalMidRun(const LongListing& listing, int signal, int threads, bool to_writer, int& ended) {
  TempDir dir;
  const pid_t pid = StartWriting(listing, dir, threads);
  ASSERT_GT(pid, 0);
  const std::vector<pid_t> takers = ThreadsTaking(pid, signal);
  if (!takers.empty()) {
    EXPECT_EQ(takers.size(), static_cast<std::size_t>(threads)) << "threads of the run";
    ::syscall(SYS_tgkill, pid, to_writer ? takers.front() : takers.back(), signal);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  const std::string written = ReadFileBytes(dir.File("files.bbs"));
  if (WIFEXITED(status)) {
    // The run was done before the signal came.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(written == listing.whole);
    return;
  }
  ++ended;
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), signal);
  ASSERT_TRUE(written.empty() || written.ends_with("\r\n")) << "a line cut short";
  EXPECT_TRUE(listing.whole.starts_with(written)) << "a line not as the whole run writes it";
}

// The signals a run catches, and those it ignores, while it goes.
struct Dispositions {
  std::string caught;
  std::string ignored;
};

// Reads them from a run started with `ignored` ignored, which it then ends.
Dispositions DispositionsOfARun(const LongListing& listing, const std::vector<int>& ignored) {
  TempDir dir;
  const pid_t pid = StartWriting(listing, dir, 0, ignored);
  if (pid <= 0) return {};
  const std::string status_file = "/proc/" + std::to_string(pid) + "/status";
  Dispositions read = {StatusField(status_file, "SigCgt"), StatusField(status_file, "SigIgn")};
  int status = 0;
  // Still going after they were read, or they would be a finished process's.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the run was done before it was looked at";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return read;
}

TEST(EndingSignal, EveryOneIsCaughtWhileARunGoesAndPipeAndXfszAreIgnored) {
  if (testing::ProgramUnderTest() != BREVOR_BINARY) GTEST_SKIP() << "signals of another program";
  const LongListing listing;
  ASSERT_EQ(listing.status, 0);
  const Dispositions run = DispositionsOfARun(listing, {});
  ASSERT_FALSE(run.caught.empty());
  for (const auto& [signal, name] : CatchableEndingSignals()) {
    EXPECT_TRUE(MaskHolds(run.caught, signal)) << name << " not caught: " << run.caught;
    EXPECT_FALSE(MaskHolds(run.ignored, signal)) << name << " ignored: " << run.ignored;
  }
  EXPECT_TRUE(MaskHolds(run.ignored, SIGPIPE)) << run.ignored;
  EXPECT_TRUE(MaskHolds(run.ignored, SIGXFSZ)) << run.ignored;
}

// As nohup leaves HUP, a shell's background job INT and QUIT, or a parent any of them: each
// one ignored stays ignored, and a run it is sent to goes on to its end; the others are caught.
TEST(EndingSignal, OneIgnoredWhenTheRunStartsStaysIgnored) {
  if (testing::ProgramUnderTest() != BREVOR_BINARY) GTEST_SKIP() << "signals of another program";
  const LongListing listing;
  ASSERT_EQ(listing.status, 0);
  std::vector<int> all;
  for (const NamedSignal& s : CatchableEndingSignals()) all.push_back(s.number);
  const std::vector<int> cases[] = {
      {SIGHUP}, {SIGINT, SIGQUIT}, {SIGUSR1, SIGALRM, SIGRTMIN + 1, SIGRTMAX}, all};
  for (const std::vector<int>& ignored : cases) {
    SCOPED_TRACE(::testing::Message() << ignored.size() << " ignored, the first " << ignored[0]);
    const Dispositions run = DispositionsOfARun(listing, ignored);
    ASSERT_FALSE(run.ignored.empty());
    for (const auto& [signal, name] : CatchableEndingSignals()) {
      const bool to_ignore = std::find(ignored.begin(), ignored.end(), signal) != ignored.end();
      EXPECT_EQ(MaskHolds(run.ignored, signal), to_ignore) << name << " in " << run.ignored;
      EXPECT_EQ(MaskHolds(run.caught, signal), !to_ignore) << name << " in " << run.caught;
    }

    TempDir dir;
    const pid_t pid = StartWriting(listing, dir, 0, ignored);
    ASSERT_GT(pid, 0);
    for (const int signal : ignored) ::kill(pid, signal);
    EXPECT_EQ(testing::WaitForExit(pid), 0);
    EXPECT_TRUE(ReadFileBytes(dir.File("files.bbs")) == listing.whole);
  }
}

// Every signal, a couple of times on each thread of a run on one and on two.
TEST(EndingSignal, EachOneOnOneThreadOrTwoLetsTheLineBeingWrittenFinish) {
  if (testing::ProgramUnderTest() != BREVOR_BINARY) GTEST_SKIP() << "threads of another program";
  const LongListing listing;
  ASSERT_EQ(listing.status, 0);
  ASSERT_GT(listing.whole.size(), 2000u * 4000u);
  const bool two = ProcessorsOfTheTest() > 1;
  int ended = 0;
  for (const auto& [signal, name] : CatchableEndingSignals()) {
    for (const int threads : {1, 2}) {
      if (threads == 2 && !two) continue;
      for (const bool to_writer : {true, false}) {
        SCOPED_TRACE(::testing::Message() << name << " on " << threads << " threads, to the "
                                          << (to_writer ? "writing" : "other") << " one");
        SignalMidRun(listing, signal, threads, to_writer, ended);
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(ended, 0) << "every run was done before its signal";
  if (!two) GTEST_SKIP() << "on one thread only: the test has one processor";
}

// An interrupt, a termination request, a hang-up and USR1 (the signal that cut runs short most
// often before it was caught), many times on two threads, each thread of the run in turn.
TEST(EndingSignal, TakenByAnyThreadItLetsTheLineBeingWrittenFinish) {
  if (testing::ProgramUnderTest() != BREVOR_BINARY) GTEST_SKIP() << "threads of another program";
  const LongListing listing;
  ASSERT_EQ(listing.status, 0);
  ASSERT_GT(listing.whole.size(), 2000u * 4000u);
  const int threads = ProcessorsOfTheTest() > 1 ? 2 : 1;
  int ended = 0;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(::testing::Message() << "signal " << signal << ", round " << round);
      SignalMidRun(listing, signal, threads, round % 2 == 0, ended);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(ended, 0) << "every run was done before its signal";
}

}  // namespace
}  // namespace brevor
