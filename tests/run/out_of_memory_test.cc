// Memory that runs out in the middle of a run, on one thread and on the computing thread of a
// run on two: the same console, the same standard error and the same output, and status 1.
// A program of its own, since it replaces the allocation of the whole process: every
// allocation of at least kFailingFrom bytes fails once armed (the queue of pieces growing past
// a thousand elements, at the same input line whichever thread condenses).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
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

void* Allocate(std::size_t size) {
  while (true) {
    if (!(armed.load(std::memory_order_relaxed) && size >= kFailingFrom)) {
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
// in a child whose standard output and error are files of the test's.
Ended RunOutOfMemory(const std::string& listing, Threads threads) {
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
    armed = true;
    RunConversion(line, console, files, threads, 2);
    return 101;  // never: the run ends for want of memory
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

}  // namespace
}  // namespace brevor
