/*
 * Exercises the file layer on real files in a fresh temporary directory, using standard streams to
 * prepare contents and read them back independently. Descriptor ownership is checked by counting
 * the process's open descriptors before, during and after a scope.
 */
#include "text/os_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "text/fields.h"
#include "text/text_file.h"

namespace brevor {
namespace {

// The iteration's own descriptor counts each time alike.
long OpenDescriptors() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return std::distance(begin(fds), end(fds));
}

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char pattern[] = "/tmp/brevor-osfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void Write(const char* name, std::string_view bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Read(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir_;
};

TEST_F(FileSystemTest, DescriptorsAreClosedOnExecAndWhenTheOwnersGo) {
  Write("a", "A\r\n");
  Write("b", "B\r\n");
  // Taken before the file system exists, as the baseline for both later counts.
  const int before = OpenDescriptors();
  {
    FileSystem fs;
    FileHandle handle = kNoFile;
    ASSERT_EQ(fs.OpenExisting(Path("a"), handle), 0);
    EXPECT_NE(::fcntl(static_cast<int>(handle), F_GETFD) & FD_CLOEXEC, 0);
    // A text file left open closes itself; the file system closes what it still holds.
    PaddedString<16> record;
    // Declared after fs and record, so it is destroyed before both.
    TextFile file(fs, record.data(), 16, true);
    file.SetName(Path("b"));
    ErrorState error;
    OpenFile(file, kAccessReadWrite | kShareDenyWrite, error);
    ASSERT_EQ(error.LastErrorCode, 0);
    // Creating leaves nothing open.
    EXPECT_EQ(fs.CreateOrTruncate(Path("c")), 0);
    // The two are the handle on "a" and the text file on "b".
    EXPECT_EQ(OpenDescriptors(), before + 2);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileSystemTest, ReadAtStopsAtTheEndOfTheFile) {
  Write("f", "ABCDEF");
  FileSystem fs;
  FileHandle handle = kNoFile;
  ASSERT_EQ(fs.OpenExisting(Path("f"), handle), 0);
  char data[16];
  // A value no read here can produce, so an untouched count would be noticed.
  std::size_t done = 99;
  EXPECT_EQ(fs.ReadAt(handle, 4, data, sizeof data, done), 0);
  EXPECT_EQ(std::string(data, done), "EF");
  // Starting past the end is a successful read of nothing, not an error.
  EXPECT_EQ(fs.ReadAt(handle, 100, data, sizeof data, done), 0);
  EXPECT_EQ(done, 0u);
}

TEST_F(FileSystemTest, WriteAtWritesAtTheOffsetOnly) {
  Write("f", "0123456789");
  FileSystem fs;
  FileHandle handle = kNoFile;
  ASSERT_EQ(fs.OpenExisting(Path("f"), handle), 0);
  EXPECT_EQ(fs.WriteAt(handle, 3, "xy", 2), 0);
  // The file ends at 10, so bytes 10 and 11 become a gap that reads as zeros, and the size is 12 +
  // 3.
  EXPECT_EQ(fs.WriteAt(handle, 12, "END", 3), 0);
  std::int64_t size = 0;
  EXPECT_EQ(fs.SizeOf(handle, size), 0);
  EXPECT_EQ(size, 15);
  // The explicit length keeps the comparison from stopping at the first zero byte.
  EXPECT_EQ(Read("f"), std::string("012xy56789\0\0END", 15));
}

}  // namespace
}  // namespace brevor
