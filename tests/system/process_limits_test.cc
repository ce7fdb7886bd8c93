// The built program started in a meagre world: no standard output and no /dev/null to stand in
// for it, less address space than it needs, a standard output that does not block. Whatever
// happens, a run ends with an exit status and a line that says why, never by a signal, and its
// files are left whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "os/process.h"
#include "testing/support/error_line.h"
#include "testing/support/files.h"
#include "testing/support/listings.h"
#include "testing/support/namespaces.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

using testing::ErrorLine;
using testing::Launch;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Standard streams closed where no /dev/null can be opened (an empty /dev), each alone and all
// three: the run's files must not take a stream's number, or the console would type into them.
TEST(ProcessLimits, NoStandardStreamsAndNoDevNullLeaveTheFilesWhole) {
  const std::string listing = testing::SampleListing(3000);
  TempDir plain;
  WriteFileBytes(plain.File("input.dir"), listing);
  const testing::ProcessResult expected =
      testing::RunProgram({"input.dir", "files.bbs"}, plain.path());
  ASSERT_EQ(expected.status, 0);

  const struct {
    const char* what;
    bool in, out, err;  // which streams are closed
  } cases[] = {
      {"standard input closed", true, false, false},
      {"standard output closed", false, true, false},
      {"standard error closed", false, false, true},
      {"all three closed", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    // The streams left open go to files of their own, made while there is still a /dev.
    const auto file = [&](const char* name) {
      return ::open(dir.File(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    };
    const int in = file("stdin");
    const int out = file("stdout");
    const int err = file("stderr");
    ASSERT_TRUE(in >= 0 && out >= 0 && err >= 0);
    const int status = testing::RunInChild([&] {
      if (!testing::EnterMountNamespace() ||
          ::mount("brevor-test", "/dev", "tmpfs", MS_NOSUID | MS_NOEXEC, "size=64k") != 0) {
        return testing::kNoNamespaceOfOurOwn;
      }
      if (::open("/dev/null", O_RDONLY) >= 0) return testing::kNoNamespaceOfOurOwn;
      Launch launch{{"input.dir", "files.bbs"}, dir.path(), c.out ? -1 : out};
      launch.stdin_closed = c.in;
      launch.stdin_fd = in;
      launch.stderr_fd = c.err ? -1 : err;
      return testing::WaitForExit(testing::StartProgram(launch));
    });
    ::close(in);
    ::close(out);
    ::close(err);
    if (status == testing::kNoNamespaceOfOurOwn) GTEST_SKIP() << "no /dev of our own can be made";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(dir.File("input.dir")), listing) << "the listing was written to";
    EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), ReadFileBytes(plain.File("files.bbs")));
    EXPECT_EQ(ReadFileBytes(dir.File("stdout")), c.out ? "" : expected.stdout_bytes);
    EXPECT_EQ(ReadFileBytes(dir.File("stderr")), "");
  }
}

// Whether a run under an address-space limit of `kib` KiB never started: the system refused the
// program itself. Below what the system needs to lay the program out (its segments, and a first
// stack and the system's own pages, about 300 KiB more here), a program that loads shared
// libraries ends with 127 from its loader, and one linked statically is ended by SIGSEGV before
// its first instruction; above that, the program runs.
bool NeverStarted(const testing::ProcessResult& result, long kib, const std::string& program) {
  if (result.status == 127) return true;
  constexpr std::size_t kStackAndSystem = std::size_t{512} << 10;
  return result.status == -1 && result.signal == SIGSEGV &&
         static_cast<std::size_t>(kib) * 1024 < testing::LoadedBytes(program) + kStackAndSystem;
}

// Runs under address-space limits from where the program cannot even start up to where it
// runs whole. Each ends with status 0 or 1 and a line saying why, or never starts (the system
// refuses it, nothing typed); none that starts ends by a signal, and an existing output is
// emptied only by a run that got as far as converting.
TEST(ProcessLimits, TooLittleMemoryEndsWithALineNeverWithASignal) {
  const std::string listing = testing::SampleListing(400);
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  struct Run {
    int status;
    std::string console;
    std::string output;
    bool never_started;
  };
  const auto run_within = [&](long kib) {
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    WriteFileBytes(dir.File("files.bbs"), old);
    Launch launch{{"input.dir", "files.bbs"}, dir.path()};
    launch.address_space_limit = kib * 1024;
    const testing::ProcessResult result = testing::RunProgram(launch);
    return Run{result.status, result.stdout_bytes, ReadFileBytes(dir.File("files.bbs")),
               NeverStarted(result, kib, testing::ProgramUnderTest())};
  };

  // Where the program runs whole, and below it where it cannot start at all. Under a sanitizer
  // it needs more address space than any limit leaves.
  long enough = 2048;
  while (enough <= 262144 && run_within(enough).status != 0) enough *= 2;
  if (enough > 262144) GTEST_SKIP() << "the program needs more address space than limits allow";
  const Run whole = run_within(enough);
  long too_little = enough;
  while (too_little > 64 && !run_within(too_little).never_started) too_little /= 2;

  const long step = std::max((enough - too_little) / 150, 8L);
  int ended_for_memory = 0;
  for (long kib = too_little; kib <= enough; kib += step) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    const Run run = run_within(kib);
    if (run.never_started) {
      EXPECT_EQ(run.console, "");
      EXPECT_EQ(run.output, old);
      continue;
    }
    ASSERT_NE(run.status, -1) << "ended by a signal";
    if (run.status == 0) {
      EXPECT_EQ(run.console, whole.console);
      EXPECT_EQ(run.output, whole.output);
      continue;
    }
    ASSERT_EQ(run.status, 1);
    ++ended_for_memory;
    const std::string why = ErrorLine("Insufficient Memory");
    EXPECT_TRUE(run.console.ends_with(why)) << run.console.substr(0, 400);
    if (run.console.find("%\r") == std::string::npos) {
      EXPECT_EQ(run.output, old) << "emptied by a run that never converted";
    } else {
      EXPECT_TRUE(whole.output.starts_with(run.output) &&
                  (run.output.empty() || run.output.ends_with("\r\n")));
    }
  }
  RecordProperty("runs_that_ran_out_of_memory", ended_for_memory);
}

void KeepsWhatOneKeeps(const std::string& listing);

// A run that may use two processors keeps at least what one held to a single processor keeps,
// under every address-space limit from where neither can start to well above where both run
// whole: where one runs whole, so does the other, with the same bytes; where memory runs out,
// the other's output is whole lines of the whole listing, at least as many. (Without the memory
// its second thread needs, and room beside it, a run does the work on one thread.)
TEST(ProcessLimits, ARunOnTwoProcessorsKeepsWhatOneKeepsUnderEveryLimit) {
  // Held to fewer, the run on "two" would be held to one too, and prove nothing.
  if (UsableProcessors() < 2) GTEST_SKIP() << "fewer than two processors to use";
  // Each large enough to be read on a thread of its own; the second ends in an entry of 60,000
  // pieces, whose queue takes megabytes as it grows.
  std::string many_pieces = testing::SampleListing(2000);
  many_pieces += "HUGE.ZIP 2  01-01-95  Many pieces\r\n";
  for (int i = 0; i < 60000; ++i) many_pieces += std::string(31, ' ') + "| more\r\n";
  for (const std::string& listing : {testing::SampleListing(2000), many_pieces}) {
    SCOPED_TRACE(listing.size() < many_pieces.size() ? "entries" : "an entry of many pieces");
    KeepsWhatOneKeeps(listing);
  }
}

void KeepsWhatOneKeeps(const std::string& listing) {
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const auto run_within = [&](long kib, int processors) {
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    WriteFileBytes(dir.File("files.bbs"), old);
    Launch launch{{"input.dir", "files.bbs"}, dir.path()};
    launch.address_space_limit = kib * 1024;
    launch.processors = processors;
    testing::ProcessResult result = testing::RunProgram(launch);
    return std::pair{std::move(result), ReadFileBytes(dir.File("files.bbs"))};
  };
  long enough = 2048;
  while (enough <= 262144 && run_within(enough, 1).first.status != 0) enough *= 2;
  if (enough > 262144) GTEST_SKIP() << "the program needs more address space than limits allow";
  const auto whole = run_within(enough + 8192, 2);
  ASSERT_EQ(whole.first.status, 0);
  long too_little = enough;
  const auto never_started = [](const auto& run, long kib) {
    return NeverStarted(run.first, kib, testing::ProgramUnderTest());
  };
  while (too_little > 64 && !never_started(run_within(too_little, 1), too_little)) {
    too_little /= 2;
  }

  const long step = std::max((enough + 4096 - too_little) / 40, 8L);
  int compared = 0;
  for (long kib = too_little; kib <= enough + 4096; kib += step) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    const auto one = run_within(kib, 1);
    const auto two = run_within(kib, 2);
    if (never_started(one, kib) && never_started(two, kib)) {
      EXPECT_EQ(one.second, old);
      EXPECT_EQ(two.second, old);
      continue;
    }
    ASSERT_NE(two.first.status, -1) << "ended by a signal";
    ASSERT_NE(one.first.status, -1) << "ended by a signal";
    ++compared;
    if (one.first.status == 0) {
      ASSERT_EQ(two.first.status, 0) << two.first.stdout_bytes.substr(0, 200);
      EXPECT_TRUE(two.first.stdout_bytes == one.first.stdout_bytes) << "the consoles differ";
      EXPECT_TRUE(two.second == one.second) << "the outputs differ";
      continue;
    }
    if (two.second == old) {
      EXPECT_EQ(one.second, old) << "the one on two processors kept less";
      continue;
    }
    EXPECT_TRUE(whole.second.starts_with(two.second) &&
                (two.second.empty() || two.second.ends_with("\r\n")))
        << "not whole lines of the listing";
    if (one.second != old) {
      EXPECT_TRUE(two.second.starts_with(one.second)) << "the one on two processors kept less";
    }
  }
  EXPECT_GT(compared, 0);
}

// Fewer threads to be had than the run would start, from none up to enough: whichever thread
// the system refuses, the run does the work on the threads it has and writes the same bytes.
// (Root is bound by no such limit, so the runs give root up, and run a copy of the program
// where that user can reach it.)
TEST(ProcessLimits, TooFewThreadsGiveTheSameRun) {
  const std::string listing = testing::SampleListing(5000);
  TempDir plain;
  WriteFileBytes(plain.File("input.dir"), listing);
  const testing::ProcessResult whole =
      testing::RunProgram({"input.dir", "files.bbs"}, plain.path());
  ASSERT_EQ(whole.status, 0);
  const std::string whole_output = ReadFileBytes(plain.File("files.bbs"));
  TempDir reachable;
  const std::string program = testing::ProgramCopyForEveryone(reachable);
  // A sanitized build checks for leaks at its end on a thread of its own, which these limits
  // refuse too; the run is what is checked here.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("ASAN_OPTIONS="))
      environment.emplace_back(*variable);
  }
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  environment.push_back(
      "ASAN_OPTIONS=" + (asan_options != nullptr ? std::string(asan_options) + ":" : "") +
      "detect_leaks=0");
  int ran = 0;
  for (long threads = 1; threads <= 16; ++threads) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    WriteFileBytes(dir.File("files.bbs"), "OLDER.ZIP       1234  01-02-95  An older listing\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.File("files.bbs").c_str(), 0666), 0);
    Launch launch{{"input.dir", "files.bbs"}, dir.path()};
    launch.program = program;
    launch.unprivileged = true;
    launch.process_limit = threads;
    launch.environment = environment;
    const testing::ProcessResult result = testing::RunProgram(launch);
    if (result.status == testing::kCannotDropPrivileges) GTEST_SKIP() << "root cannot be left";
    ASSERT_NE(result.status, -1) << "ended by a signal";
    if (result.status == 127) {
      // The system refused the program itself: that user already had as many processes
      // (other tests run as that user too).
      EXPECT_EQ(result.stdout_bytes, "");
      EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")),
                "OLDER.ZIP       1234  01-02-95  An older listing\r\n");
      continue;
    }
    ++ran;
    EXPECT_EQ(result.status, 0) << result.stdout_bytes.substr(0, 300);
    EXPECT_TRUE(result.stdout_bytes == whole.stdout_bytes) << "the consoles differ";
    EXPECT_TRUE(ReadFileBytes(dir.File("files.bbs")) == whole_output) << "the outputs differ";
  }
  EXPECT_GT(ran, 0) << "no run got as far as starting";
}

// Standard output a non-blocking pipe whose reader starts late: every byte still arrives, the
// error line at the end included, exactly as on a blocking pipe.
// No descriptor left for the output (ulimit -n 4: the three streams and the input): a run on
// two threads says what a run on one says, and the old output keeps every byte.
TEST(ProcessLimits, TooFewDescriptorsGiveTheSameRunOnOneThreadAsOnTwo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime needs more descriptors than that to start the program";
#endif
  const std::string listing = testing::SampleListing(1200);  // 112 KB: two threads
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const std::string expected =
      "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n"
      "Converting INPUT.DIR to FILES.BBS.\r\nError Opening FILES.BBS " +
      ErrorLine("Too Many Open Files");
  for (const int processors : {1, 2}) {
    SCOPED_TRACE(std::to_string(processors) + " processors");
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    WriteFileBytes(dir.File("files.bbs"), old);
    Launch launch{{"input.dir", "files.bbs"}, dir.path()};
    launch.open_files_limit = 4;
    launch.processors = processors;
    launch.capture_stderr = true;
    const testing::ProcessResult result = testing::RunProgram(launch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.stdout_bytes, expected);
    EXPECT_EQ(result.stderr_bytes, "brevor: files.bbs: Too many open files\n");
    EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), old);
  }
}

TEST(ProcessLimits, ANonBlockingStandardOutputGetsEveryByte) {
  const std::string listing = testing::SampleListing(20000);
  const auto run = [&](bool non_blocking) {
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    testing::Pipe console;
    if (non_blocking) {
      const int flags = ::fcntl(console.write_end(), F_GETFL);
      EXPECT_EQ(::fcntl(console.write_end(), F_SETFL, flags | O_NONBLOCK), 0);
    }
    // The output fails late: the run ends with the error line after all its meter lines.
    Launch launch{{"input.dir", "files.bbs"}, dir.path(), console.write_end()};
    launch.file_size_limit = 1000000;
    const pid_t pid = testing::StartProgram(launch);
    console.CloseWriteEnd();
    std::this_thread::sleep_for(std::chrono::milliseconds(non_blocking ? 300 : 0));
    testing::ProcessResult result;
    result.stdout_bytes = testing::ReadToEnd(console.read_end());
    result.status = testing::WaitForExit(pid);
    return result;
  };
  const testing::ProcessResult blocking = run(false);
  ASSERT_EQ(blocking.status, 1);
  ASSERT_GT(blocking.stdout_bytes.size(), 4u * 65536u) << "too little to fill the pipe";
  ASSERT_TRUE(blocking.stdout_bytes.ends_with(ErrorLine("Access Denied")));
  const testing::ProcessResult late = run(true);
  EXPECT_EQ(late.status, 1);
  EXPECT_EQ(late.stdout_bytes.size(), blocking.stdout_bytes.size());
  EXPECT_TRUE(late.stdout_bytes == blocking.stdout_bytes);
}

}  // namespace
}  // namespace brevor
