// The in-memory file system must behave as the system's does wherever the tests lean on it,
// and fail exactly where it is told to.
#include "os/memory_file_system.h"

#include <gtest/gtest.h>

#include "os/error_code.h"

namespace brevor {
namespace {

using Call = MemoryFileSystem::Call;

TEST(MemoryFileSystem, OpensByExactNameAndTellsWhyNot) {
  MemoryFileSystem fs;
  fs.SetFile("Listing.dir", "A\r\n");
  fs.MakeDirectory("dir");
  fs.SetFile("dir/in", "B\r\n");
  fs.SetFile("sealed", "C\r\n");
  fs.SetReadOnly("sealed");
  const struct {
    const char* name;
    std::uint16_t code;
  } cases[] = {
      {"Listing.dir", 0},          {"LISTING.DIR", kFileNotFound}, {"dir/in", 0},
      {"dir/none", kFileNotFound}, {"none/in", kPathNotFound},     {"dir", kAccessDenied},
      {"sealed", kAccessDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle handle = kNoFile;
    EXPECT_EQ(fs.OpenExisting(c.name, handle), c.code);
    EXPECT_EQ(handle != kNoFile, c.code == 0);
    if (handle != kNoFile) {
      EXPECT_EQ(fs.Close(handle), 0);
    }
  }
  EXPECT_EQ(fs.open_handles(), 0u);
}

TEST(MemoryFileSystem, AFileHeldOpenIsRefusedUnderEveryName) {
  MemoryFileSystem fs;
  fs.SetFile("list", "ENTRY\r\n");
  fs.Link("link", "list");
  FileHandle held = kNoFile;
  ASSERT_EQ(fs.OpenExisting("list", held), 0);
  for (const char* name : {"list", "link"}) {
    FileHandle again = kNoFile;
    EXPECT_EQ(fs.OpenExisting(name, again), kFileAlreadyLocked) << name;
    EXPECT_EQ(fs.CreateOrTruncate(name), kAccessDenied) << name;
  }
  EXPECT_EQ(fs.Contents("link"), "ENTRY\r\n");
  ASSERT_EQ(fs.Close(held), 0);
  EXPECT_EQ(fs.CreateOrTruncate("link"), 0);
  EXPECT_EQ(fs.Contents("list"), "");
  EXPECT_EQ(fs.CreateOrTruncate("none/out"), kAccessDenied);
  EXPECT_EQ(fs.CreateOrTruncate("new"), 0);
  EXPECT_TRUE(fs.Exists("new"));
}

TEST(MemoryFileSystem, ReadsWritesAndSizesLikeAFile) {
  MemoryFileSystem fs;
  fs.SetFile("f", "0123456789");
  FileHandle h = kNoFile;
  ASSERT_EQ(fs.OpenExisting("f", h), 0);
  char data[16];
  std::size_t done = 99;
  EXPECT_EQ(fs.ReadAt(h, 8, data, sizeof data, done), 0);
  EXPECT_EQ(std::string(data, done), "89");
  EXPECT_EQ(fs.ReadAt(h, 100, data, sizeof data, done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(fs.WriteAt(h, 3, "xy", 2), 0);
  EXPECT_EQ(fs.WriteAt(h, 12, "END", 3), 0);
  std::int64_t size = 0;
  EXPECT_EQ(fs.SizeOf(h, size), 0);
  EXPECT_EQ(size, 15);
  EXPECT_EQ(fs.Contents("f"), std::string("012xy56789\0\0END", 15));
  // Another writer's append is seen through the open handle.
  fs.Append("f", "+");
  EXPECT_EQ(fs.SizeOf(h, size), 0);
  EXPECT_EQ(size, 16);
}

TEST(MemoryFileSystem, FailsTheChosenCallsFromTheChosenOneOn) {
  MemoryFileSystem fs;
  fs.SetFile("f", "ABCDEF");
  FileHandle h = kNoFile;
  ASSERT_EQ(fs.OpenExisting("f", h), 0);
  fs.Fail(Call::kRead, kAccessDenied, /*skip=*/2);
  char data[4];
  std::size_t done = 0;
  EXPECT_EQ(fs.ReadAt(h, 0, data, 2, done), 0);
  EXPECT_EQ(fs.ReadAt(h, 2, data, 2, done), 0);
  EXPECT_EQ(fs.ReadAt(h, 4, data, 2, done), kAccessDenied);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(fs.ReadAt(h, 4, data, 2, done), kAccessDenied);

  fs.Fail(Call::kWrite, kAccessDenied);
  EXPECT_EQ(fs.WriteAt(h, 0, "zz", 2), kAccessDenied);
  EXPECT_EQ(fs.Contents("f"), "ABCDEF") << "a failed write wrote something";
  fs.Fail(Call::kSize, kAccessDenied);
  std::int64_t size = 7;
  EXPECT_EQ(fs.SizeOf(h, size), kAccessDenied);
  fs.Fail(Call::kClose, kAccessDenied);
  EXPECT_EQ(fs.Close(h), kAccessDenied);
  EXPECT_EQ(fs.open_handles(), 0u) << "a failed close still releases the file";
  fs.Fail(Call::kOpen, kTooManyOpenFiles);
  EXPECT_EQ(fs.OpenExisting("f", h), kTooManyOpenFiles);
  fs.Fail(Call::kCreate, kAccessDenied);
  EXPECT_EQ(fs.CreateOrTruncate("f"), kAccessDenied);
  EXPECT_EQ(fs.Contents("f"), "ABCDEF");
}

}  // namespace
}  // namespace brevor
