// Memory that runs out in the middle of a run, on one thread and on the computing thread of a
// run on two: the same console, the same standard error and the same output, and status 1.
// A program of its own, since it replaces the allocation of the whole process: every
// allocation of at least kFailingFrom bytes fails once armed (the queue of pieces growing past
// a thousand elements, at the same input line whichever thread condenses).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "os/standard_output.h"
#include "os/system_file_system.h"
#include "run/conversion_run.h"
#include "run/stdout_console.h"
#include "testing/support/files.h"
#include "testing/support/listings.h"
#include "testing/support/process.h"
#include "text/command/command_line.h"

namespace {

constexpr std::size_t kFailingFrom = 64 * 1024;
std::atomic<bool> armed{false};
// Once counting, every allocation from number `failing_from` on fails, whatever its size.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
long failing_from = 0;

void* Allocate(std::size_t size) {
  while (true) {
    bool fail = armed.load(std::memory_order_relaxed) && size >= kFailingFrom;
    if (counting.load(std::memory_order_relaxed)) fail = fail || allocations++ >= failing_from;
    if (!fail) {
      if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace brevor {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

struct Ended {
  int status = -1;
  std::string console, told, output;
};

// A run as the program makes it (its new-handler, its console on standard output, its files),
// in a child whose standard output and error are files of the test's. With `from` not
// negative, every allocation from that one on fails; otherwise every large one.
Ended RunOutOfMemory(const std::string& listing, Threads threads, long from = -1) {
  TempDir dir;
  WriteFileBytes(dir.File("input.dir"), listing);
  const int out = ::open(dir.File("console").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int err = ::open(dir.File("told").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Ended ended;
  ended.status = testing::RunInChild([&] {
    if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
        ::chdir(dir.path().c_str()) != 0) {
      return 100;
    }
    std::set_new_handler(EndForWantOfMemory);
    StdoutConsole console(InspectStandardOutput());
    SystemFileSystem files;
    const CommandLine line = CommandLine::FromArguments({"input.dir", "files.bbs"});
    if (from < 0) {
      armed = true;
    } else {
      failing_from = from;
      counting = true;
    }
    return RunConversion(line, console, files, threads, 2);
  });
  ::close(out);
  ::close(err);
  ended.console = ReadFileBytes(dir.File("console"));
  ended.told = ReadFileBytes(dir.File("told"));
  ended.output = ReadFileBytes(dir.File("files.bbs"));
  return ended;
}

TEST(OutOfMemory, OnTheComputingThreadEverythingQueuedIsWrittenFirst) {
  // 2,000 entries written, then one whose pieces outgrow the queue's first thousand.
  std::string listing = testing::SampleListing(2000);
  listing += "HUGE.ZIP 2  01-01-95  Many pieces\r\n";
  for (int i = 0; i < 5000; ++i) listing += std::string(31, ' ') + "| more\r\n";
  const Ended one = RunOutOfMemory(listing, Threads::kOne);
  EXPECT_EQ(one.status, 1);
  const std::string failure(kOutOfMemoryLine);
  ASSERT_TRUE(one.console.ends_with("%\r" + failure)) << "not over the meter";
  EXPECT_EQ(one.told, std::string(kOutOfMemoryReport));
  EXPECT_NE(one.output.find("F0001999.ZIP"), std::string::npos) << "the entries before are lost";
  EXPECT_EQ(one.output.find("HUGE.ZIP"), std::string::npos);

  const Ended two = RunOutOfMemory(listing, Threads::kTwo);
  EXPECT_EQ(two.status, 1);
  EXPECT_TRUE(two.console == one.console) << "the consoles differ";
  EXPECT_EQ(two.told, one.told);
  EXPECT_TRUE(two.output == one.output) << "the outputs differ";
}

// Memory that runs out at any one allocation and from then on: a run whose output is whole
// has converted the listing, whatever it could not type after, and ends with status 0; any
// other ends with status 1. On one thread and on two.
TEST(OutOfMemory, AWholeOutputIsNeverAFailure) {
  const std::string listing = testing::SampleListing(1200);  // 112 KB: two threads
  ASSERT_GT(listing.size(), 96u * 1024u);
  for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
    SCOPED_TRACE(threads == Threads::kOne ? "one thread" : "two threads");
    const Ended whole = RunOutOfMemory(listing, threads, 1'000'000);
    ASSERT_EQ(whole.status, 0);
    int failed_after_close = 0;
    for (long from = 0;; ++from) {
      SCOPED_TRACE("allocations fail from number " + std::to_string(from));
      const Ended run = RunOutOfMemory(listing, threads, from);
      ASSERT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status;
      if (run.output == whole.output) {
        EXPECT_EQ(run.status, 0) << "a whole listing reported as a failure";
        EXPECT_TRUE(whole.console.starts_with(run.console)) << "more than the run's own bytes";
      } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(whole.output.starts_with(run.output));
        EXPECT_TRUE(run.console.ends_with(kOutOfMemoryLine));
        EXPECT_EQ(run.told, std::string(kOutOfMemoryReport));
      }
      if (run.status == 0 && run.console != whole.console) ++failed_after_close;
      if (run.console == whole.console && run.status == 0) break;  // nothing failed any more
      ASSERT_LT(from, 2000) << "a run that never ends without a failure";
    }
    // Whether the closing percentage needs memory is the meter's business: told, not checked.
    std::printf("%d allocations failed after the output was closed\n", failed_after_close);
  }
}

}  // namespace
}  // namespace brevor
