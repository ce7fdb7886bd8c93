// The built program stopped by an interrupt, a hang-up or a termination request in the middle
// of a long listing, the signal sent to each of its threads in turn: the output always ends
// with a whole line, and the process ends by that signal.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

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

std::vector<pid_t> ThreadsOf(pid_t pid) {
  std::vector<pid_t> threads;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
    }
    ::closedir(dir);
  }
  return threads;
}

TEST(EndingSignal, TakenByAnyThreadItLetsTheLineBeingWrittenFinish) {
  if (testing::ProgramUnderTest() != BREVOR_BINARY) GTEST_SKIP() << "threads of another program";
  const std::string listing = ListingOfLongLines(2500);
  TempDir whole_dir;
  WriteFileBytes(whole_dir.File("input.dir"), listing);
  ASSERT_EQ(testing::RunProgram({"input.dir", "files.bbs", "4000"}, whole_dir.path()).status, 0);
  const std::string whole = ReadFileBytes(whole_dir.File("files.bbs"));
  ASSERT_GT(whole.size(), 2000u * 4000u);

  int runs = 0;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (int round = 0; round < kRounds; ++round) {
      // Each round signals the next thread of the run (the writing one is its first).
      SCOPED_TRACE(::testing::Message() << "signal " << signal << ", round " << round);
      TempDir dir;
      WriteFileBytes(dir.File("input.dir"), listing);
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      ASSERT_GE(null, 0);
      const pid_t pid =
          testing::StartProgram({{"input.dir", "files.bbs", "4000"}, dir.path(), null});
      ::close(null);
      ASSERT_GT(pid, 0);
      // Well into the listing, with lines being written.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (ReadFileBytes(dir.File("files.bbs")).size() < 200'000 &&
             std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      const std::vector<pid_t> threads = ThreadsOf(pid);
      if (!threads.empty()) {
        ::syscall(SYS_tgkill, pid, threads[static_cast<std::size_t>(round) % threads.size()],
                  signal);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      const std::string written = ReadFileBytes(dir.File("files.bbs"));
      if (WIFEXITED(status)) {
        // The run was done before the signal came.
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(written == whole);
        continue;
      }
      ++runs;
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), signal);
      ASSERT_TRUE(written.empty() || written.ends_with("\r\n")) << "a line cut short";
      EXPECT_TRUE(whole.starts_with(written)) << "a line not as the whole run writes it";
    }
  }
  EXPECT_GT(runs, 0) << "every run was done before its signal";
}

}  // namespace
}  // namespace brevor
