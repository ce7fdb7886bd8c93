// The operating system's own files, through the file system and the text files above it: the
// system's refusals and their codes, permissions, devices, descriptors, links and sizes past
// 32 bits. The reading and writing rules themselves are tested on files in memory.
#include "os/system_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testing/support/field.h"
#include "testing/support/files.h"
#include "testing/support/process.h"
#include "text/field/fields.h"
#include "text/field/text_ops.h"
#include "text/file/text_file.h"

namespace brevor {
namespace {

constexpr std::size_t kInputRecord = 255;
constexpr std::size_t kOutputRecord = 4000;

using testing::Padded;

// The iteration's own descriptor counts each time alike.
long OpenDescriptors() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return std::distance(begin(fds), end(fds));
}

class SystemFileSystemTest : public ::testing::Test {
 protected:
  // A name relative to the test's directory; an absolute one as it is.
  std::string Path(std::string_view name) const {
    return name.starts_with('/') ? std::string(name) : dir_.File(std::string(name));
  }
  void Write(std::string_view name, std::string_view bytes) const {
    testing::WriteFileBytes(Path(name), std::string(bytes));
  }
  std::string Read(std::string_view name) const { return testing::ReadFileBytes(Path(name)); }

  // Opens `name` in `file` the way the run does; true on success.
  bool Open(TextFile& file, std::string_view name) {
    file.SetName(Path(name));
    OpenFile(file, error_);
    return error_.LastErrorCode == 0;
  }

  testing::TempDir dir_;
  SystemFileSystem fs_;
  ErrorState error_;
};

TEST_F(SystemFileSystemTest, DescriptorsAreClosedOnExecAndWhenTheOwnersGo) {
  Write("a", "A\r\n");
  Write("b", "B\r\n");
  const long before = OpenDescriptors();
  {
    SystemFileSystem fs;
    FileHandle read = kNoFile;
    ASSERT_EQ(fs.OpenExisting(Path("a"), read), 0);
    EXPECT_NE(::fcntl(static_cast<int>(read), F_GETFD) & FD_CLOEXEC, 0);
    FileHandle written = kNoFile;
    ASSERT_EQ(fs.CreateOrOpen(Path("c"), written), 0);
    EXPECT_NE(::fcntl(static_cast<int>(written), F_GETFD) & FD_CLOEXEC, 0);
    // A text file left open closes itself; the file system closes what it still holds.
    PaddedString<16> record;
    TextFile file(fs, record.data(), 16, true);
    file.SetName(Path("b"));
    ErrorState error;
    CreateFile(file, error);
    ASSERT_EQ(error.LastErrorCode, 0);
    EXPECT_EQ(OpenDescriptors(), before + 3);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SystemFileSystemTest, OpenFileFailuresCarryTheirCodes) {
  Write("file", "X\r\n");
  ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
  const std::string too_long(300, 'n');  // longer than any name a directory may hold
  const struct {
    std::string name;
    std::uint16_t code;
    const char* text;
  } cases[] = {
      {"missing", kFileNotFound, "File Not Found"},
      {"dir/missing", kFileNotFound, "File Not Found"},
      {"missing/file", kPathNotFound, "Path Not Found"},
      {"missing/deeper/file", kPathNotFound, "Path Not Found"},
      {"file/file", kPathNotFound, "Path Not Found"},
      {"dir", kAccessDenied, "Access Denied"},
      // Names the system cannot resolve.
      {"loop", kPathNotFound, "Path Not Found"},
      {too_long, kPathNotFound, "Path Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    PaddedString<kInputRecord> record;
    TextFile input(fs_, record.data(), kInputRecord, false);
    EXPECT_FALSE(Open(input, c.name));
    EXPECT_EQ(error_.LastErrorCode, c.code);
    EXPECT_EQ(Clip(error_.LastErrorText.view()), c.text);
    EXPECT_EQ(error_.LastErrorText.view()[79], ' ');
    EXPECT_FALSE(input.is_open());
    NextLine(input, error_);
    EXPECT_EQ(error_.LastErrorCode, kFileNotOpen);
  }
}

// An input opens for reading alone, whatever it may be, and is never written; a file the user
// may only read is refused as an output, and left as it was. The child is somebody the
// permission bits bind.
TEST_F(SystemFileSystemTest, AFileThatMayOnlyBeReadOpensOnlyAsAnInput) {
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);  // the child must reach the files
  Write("read-only", "X\r\n");
  Write("writable", "X\r\n");
  ASSERT_EQ(::chmod(Path("read-only").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(Path("writable").c_str(), 0666), 0);
  // What the child reports: the open's code, then what a read and a write of the file gave.
  constexpr int kWritten = 1, kReadOnly = 2;
  const struct {
    const char* name;
    bool output;
    int status;
  } cases[] = {{"read-only", false, kReadOnly},
               {"read-only", true, kAccessDenied << 2},
               {"writable", false, kReadOnly},
               {"writable", true, kWritten}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.output ? " as the output" : " as the input"));
    const std::string path = Path(c.name);
    const int status = testing::RunInChild(
        [&path, &c] {
          SystemFileSystem fs;
          ErrorState error;
          PaddedString<kInputRecord> record;
          TextFile file(fs, record.data(), kInputRecord, /*creatable=*/c.output);
          file.SetName(path);
          if (c.output) {
            CreateFile(file, error);
          } else {
            OpenFile(file, error);
          }
          if (error.failed()) return error.LastErrorCode << 2;
          if (!c.output) {
            NextLine(file, error);
            if (error.failed() || Clip(record.view()) != "X") return 3;
          }
          AddLine(file, error);
          return error.LastErrorCode == 0               ? kWritten
                 : error.LastErrorCode == kAccessDenied ? kReadOnly
                                                        : 3;
        },
        /*unprivileged=*/true);
    if (status == testing::kCannotDropPrivileges) {
      GTEST_SKIP() << "cannot run as an unprivileged user";
    }
    EXPECT_EQ(status, c.status);
  }
  EXPECT_EQ(Read("read-only"), "X\r\n");
}

TEST_F(SystemFileSystemTest, OpenFileWithoutHandlesLeftFailsWithTooManyOpenFiles) {
  Write("in", "X\r\n");
  const std::string path = Path("in");
  const int status = testing::RunInChild([&path] {
    SystemFileSystem fs;
    ErrorState error;
    PaddedString<kInputRecord> record;
    TextFile input(fs, record.data(), kInputRecord, false);
    // A first open, of a file that is not there, while descriptors are left: the undefined
    // behaviour sanitizer needs one to look at a type the first time it meets it.
    input.SetName(path + ".missing");
    OpenFile(input, error);
    input.SetName(path);
    // Lower the limit and use up what is left.
    const rlimit limit = {16, 16};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 100;
    std::vector<int> used;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) used.push_back(fd);
    OpenFile(input, error);
    for (const int fd : used) ::close(fd);  // given back before the objects go
    return static_cast<int>(error.LastErrorCode);
  });
  EXPECT_EQ(status, kTooManyOpenFiles);
}

TEST_F(SystemFileSystemTest, CreateFileEmptiesOrCreatesAndKeepsTheFileOpen) {
  Write("out", "OLD CONTENT\r\n");
  PaddedString<kOutputRecord> record;
  TextFile output(fs_, record.data(), kOutputRecord, true);
  output.SetName(Path("out"));
  CreateFile(output, error_);
  EXPECT_EQ(error_.LastErrorCode, 0);
  EXPECT_EQ(Read("out"), "");
  EXPECT_TRUE(output.is_open());
  AssignPadded(record, "NEW");
  AddLine(output, error_);
  EXPECT_EQ(error_.LastErrorCode, 0);
  EXPECT_EQ(Read("out"), "NEW\r\n");
  CloseFile(output, error_);
  EXPECT_EQ(error_.LastErrorCode, 0);

  const mode_t old_mask = ::umask(027);
  output.SetName(Path("new"));
  CreateFile(output, error_);
  ::umask(old_mask);
  EXPECT_EQ(error_.LastErrorCode, 0);
  struct stat st;
  ASSERT_EQ(::stat(Path("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(SystemFileSystemTest, CreateFileFailures) {
  ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
  PaddedString<kOutputRecord> record;
  TextFile output(fs_, record.data(), kOutputRecord, true);
  const struct {
    const char* name;
    std::uint16_t code;
  } cases[] = {{"missing/out", kPathNotFound}, {"dir", kAccessDenied}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    output.SetName(Path(c.name));
    CreateFile(output, error_);
    EXPECT_EQ(error_.LastErrorCode, c.code);
    EXPECT_FALSE(output.is_open());
  }
  TextFile input(fs_, record.data(), kOutputRecord, false);
  input.SetName(Path("in"));
  CreateFile(input, error_);
  EXPECT_EQ(error_.LastErrorCode, kNoCreateAttribute);
  EXPECT_EQ(Clip(error_.LastErrorText.view()), "No Create Attribute");
  EXPECT_FALSE(std::filesystem::exists(Path("in")));
}

TEST_F(SystemFileSystemTest, AddLineOnAFullDeviceFailsWithAccessDenied) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  PaddedString<kOutputRecord> record;
  TextFile output(fs_, record.data(), kOutputRecord, true);
  output.SetName("/dev/full");
  CreateFile(output, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  AssignPadded(record, "ABC");
  AddLine(output, error_);
  EXPECT_EQ(error_.LastErrorCode, kAccessDenied);
  EXPECT_EQ(Clip(error_.LastErrorText.view()), "Access Denied");
}

// Positions, sizes and counts beyond 32 bits: a sparse file with a line of more than 4 GiB of
// NUL bytes, followed by two lines beyond the 4 GiB mark. Made in memory where that is
// possible: reading the hole of a sparse file on disk is slow and fills the page cache.
TEST_F(SystemFileSystemTest, ReadsAListingBeyondFourGibibytes) {
  constexpr std::int64_t kHole = (std::int64_t{1} << 32) + 1000;
  const std::string head = "HEAD\r\n";
  const std::string tail = "\r\nTAIL\r\nLAST";
  const std::string base = testing::MemoryBackedBase();
  const testing::TempDir scratch(base.empty() ? dir_.path() : base);
  const std::string path = scratch.File("in");
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const bool made =
        ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
        ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(head.size()) + kHole) ==
            static_cast<ssize_t>(tail.size());
    ::close(fd);
    if (!made) GTEST_SKIP() << "no sparse file of more than 4 GiB here";
  }
  PaddedString<kInputRecord> record;
  TextFile input(fs_, record.data(), kInputRecord, false);
  ASSERT_TRUE(Open(input, path));
  EXPECT_EQ(FileBytes(input, error_), static_cast<std::int64_t>(head.size() + tail.size()) + kHole);
  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"HEAD", 6}, {std::string(255, '\0'), kHole + 2}, {"TAIL", 6}, {"LAST", 4}};
  for (const auto& [text, bytes] : expected) {
    NextLine(input, error_);
    ASSERT_EQ(error_.LastErrorCode, 0);
    EXPECT_EQ(record.view(), Padded(text));
    EXPECT_EQ(FileBytes(input, error_), bytes);
  }
  NextLine(input, error_);
  EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
}

}  // namespace
}  // namespace brevor
