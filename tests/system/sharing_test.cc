// Runs and other programs at one file: the input may be read by others meanwhile but not
// written, the output neither written nor taken as an input. Whoever comes second is refused
// with "File Is Already Locked", exit status 1, and the file is left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/support/error_line.h"
#include "testing/support/files.h"
#include "testing/support/listings.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

using testing::ErrorLine;
using testing::Launch;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string Refused(const std::string& input, const std::string& output,
                    const std::string& refused) {
  return "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\nConverting " + input +
         " to " + output + ".\r\nError Opening " + refused + " " +
         ErrorLine("File Is Already Locked");
}

// A lock another program holds on a file, as a writer (exclusive) or a reader (shared).
class HeldLock {
 public:
  HeldLock(const std::string& path, int operation) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    locked_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

TEST(SharingRun, AFileAnotherProgramHoldsIsRefusedAndLeftAsItWas) {
  const std::string listing = testing::SampleListing(20, 'F');
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  struct Case {
    const char* what;
    const char* held;  // the file another program locks
    int lock;
    const char* refused;
  };
  const Case cases[] = {
      {"output held by a writer", "files.bbs", LOCK_EX, "FILES.BBS"},
      {"output held by a reader", "files.bbs", LOCK_SH, "FILES.BBS"},
      {"input held by a writer", "input.dir", LOCK_EX, "INPUT.DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    WriteFileBytes(dir.File("files.bbs"), old);
    const HeldLock held(dir.File(c.held), c.lock);
    ASSERT_TRUE(held.locked());
    const testing::ProcessResult run = testing::RunProgram({"input.dir", "files.bbs"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.stdout_bytes, Refused("INPUT.DIR", "FILES.BBS", c.refused));
    EXPECT_EQ(ReadFileBytes(dir.File("input.dir")), listing);
    EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), old);
  }
  // Others may read the input meanwhile.
  TempDir dir;
  WriteFileBytes(dir.File("input.dir"), listing);
  const HeldLock reader(dir.File("input.dir"), LOCK_SH);
  ASSERT_TRUE(reader.locked());
  EXPECT_EQ(testing::RunProgram({"input.dir", "files.bbs"}, dir.path()).status, 0);
}

// One run is held up half way (its console is a pipe nobody reads yet) while a second one
// starts on the same files: the second is refused and touches nothing, the first goes on
// and leaves its whole listing.
TEST(SharingRun, TwoRunsOnOneFileEndWithOneRefusedAndTheOtherWhole) {
  const std::string first = testing::SampleListing(20000, 'A');
  const std::string second = testing::SampleListing(50, 'B');
  TempDir alone;
  WriteFileBytes(alone.File("first.dir"), first);
  const testing::ProcessResult undisturbed =
      testing::RunProgram({"first.dir", "same.bbs"}, alone.path());
  ASSERT_EQ(undisturbed.status, 0);
  ASSERT_GT(undisturbed.stdout_bytes.size(), 4u * 65536u) << "the console would not hold it up";

  struct Case {
    const char* what;
    std::vector<std::string> second_run;
    const char* refused;
  };
  const Case cases[] = {
      {"the same output", {"second.dir", "same.bbs"}, "SAME.BBS"},
      {"its output as the input", {"same.bbs", "other.bbs"}, "SAME.BBS"},
      {"its input as the output", {"second.dir", "first.dir"}, "FIRST.DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir.File("first.dir"), first);
    WriteFileBytes(dir.File("second.dir"), second);
    testing::Pipe console;
    const pid_t pid =
        testing::StartProgram({{"first.dir", "same.bbs"}, dir.path(), console.write_end()});
    console.CloseWriteEnd();
    // Past the open of both files: the first meter line is out.
    std::string seen;
    for (int i = 0; i < 4; ++i)
      seen += testing::ReadThrough(console.read_end(), i < 3 ? '\n' : '\r');
    ASSERT_TRUE(seen.ends_with("%\r"));
    const std::string before = ReadFileBytes(dir.File(c.second_run[1]));

    const testing::ProcessResult refused = testing::RunProgram(c.second_run, dir.path());
    EXPECT_EQ(refused.status, 1);
    std::string shown_in = c.second_run[0], shown_out = c.second_run[1];
    for (std::string* name : {&shown_in, &shown_out}) {
      for (char& ch : *name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(refused.stdout_bytes, Refused(shown_in, shown_out, c.refused));

    seen += testing::ReadToEnd(console.read_end());
    EXPECT_EQ(testing::WaitForExit(pid), 0);
    EXPECT_EQ(seen, undisturbed.stdout_bytes);
    EXPECT_EQ(ReadFileBytes(dir.File("same.bbs")), ReadFileBytes(alone.File("same.bbs")));
    EXPECT_EQ(ReadFileBytes(dir.File("first.dir")), first);
    if (c.second_run[1] != "same.bbs" && c.second_run[1] != "first.dir") {
      EXPECT_EQ(ReadFileBytes(dir.File(c.second_run[1])), before);
    }
  }
}

// A device, a pipe or a socket is shared by every process and holds no listing: it is never
// locked, so that a lock another program holds on /dev/null, or another run writing to it,
// turns no run away.
TEST(SharingRun, DevicesAreNeverLocked) {
  for (const char* device : {"/dev/null", "/dev/zero"}) {
    SCOPED_TRACE(device);
    if (::access(device, W_OK) != 0) GTEST_SKIP() << "no " << device;
    // Shared: an output the run locked would take its exclusive lock and be refused, and the
    // same test running beside this one (once more by each program variant) may hold it too.
    const HeldLock held(device, LOCK_SH);
    ASSERT_TRUE(held.locked());
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), testing::SampleListing(3));
    const testing::ProcessResult run = testing::RunProgram({"input.dir", device}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.stdout_bytes.ends_with("100%" + std::string(53, ' ') + "\r"));
  }
}

// Two runs started together on one existing output, again and again: one may be refused, but
// never both, and the output is always one run's whole listing, never empty or the old one
// half lost.
TEST(SharingRun, TwoRunsStartedTogetherNeverBothLoseTheOutput) {
  const std::string listings[] = {testing::SampleListing(40, 'A'), testing::SampleListing(40, 'B')};
  TempDir alone;
  std::string whole[2];
  for (int i = 0; i < 2; ++i) {
    WriteFileBytes(alone.File("input.dir"), listings[i]);
    ASSERT_EQ(testing::RunProgram({"input.dir", "files.bbs"}, alone.path()).status, 0);
    whole[i] = ReadFileBytes(alone.File("files.bbs"));
  }
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  TempDir dir;
  WriteFileBytes(dir.File("a.dir"), listings[0]);
  WriteFileBytes(dir.File("b.dir"), listings[1]);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  int refused = 0;
  for (int pair = 0; pair < 150; ++pair) {
    WriteFileBytes(dir.File("files.bbs"), old);
    Launch launch{{"a.dir", "files.bbs"}, dir.path(), null};
    launch.stderr_fd = null;
    const pid_t a = testing::StartProgram(launch);
    launch.arguments[0] = "b.dir";
    const pid_t b = testing::StartProgram(launch);
    const int status_a = testing::WaitForExit(a);
    const int status_b = testing::WaitForExit(b);
    ASSERT_TRUE((status_a == 0 || status_a == 1) && (status_b == 0 || status_b == 1)) << pair;
    ASSERT_FALSE(status_a == 1 && status_b == 1) << "both runs refused, pair " << pair;
    refused += (status_a == 1) + (status_b == 1);
    const std::string left = ReadFileBytes(dir.File("files.bbs"));
    // The run that ended last wrote the file whole.
    ASSERT_TRUE(left == whole[0] || left == whole[1]) << "pair " << pair << " left a broken file";
  }
  ::close(null);
  RecordProperty("refused", refused);
}

}  // namespace
}  // namespace brevor
