// The in-memory file system must behave as the system's does wherever the tests lean on it,
// and fail exactly where it is told to.
#include "os/memory_file_system.h"

#include <gtest/gtest.h>

#include "os/error_code.h"

namespace brevor {
namespace {

using Call = MemoryFileSystem::Call;

// Names match by exact case. A missing last part gives kFileNotFound, a missing directory before
// it kPathNotFound, and a directory or a read-only file opened for writing kAccessDenied.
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
    OpenedFile opened;
    EXPECT_EQ(fs.OpenExisting(c.name, FileUse::kWrite, opened), c.code);
    // A handle is given exactly when the code is 0, so callers may test either.
    EXPECT_EQ(opened.handle != kNoFile, c.code == 0);
    if (opened.handle != kNoFile) {
      EXPECT_EQ(fs.Close(opened.handle), 0);
    }
  }
  // With each successful open closed above, a count over zero would mean that a refused open kept
  // a handle.
  EXPECT_EQ(fs.open_handles(), 0u);
}

// Another writer's change is seen through an open handle, as a file's would be.
TEST(MemoryFileSystem, ChangesMadeBesideAnOpenHandleAreSeenThroughIt) {
  MemoryFileSystem fs;
  fs.SetFile("f", "0123456789");
  OpenedFile h;
  ASSERT_EQ(fs.OpenExisting("f", FileUse::kWrite, h), 0);
  std::int64_t size = 0;
  // The handle sees the file's current bytes, not a copy from the time of opening: 10 bytes and
  // one more make 11.
  fs.Append("f", "+");
  EXPECT_EQ(fs.SizeOf(h.handle, size), 0);
  EXPECT_EQ(size, 11);
  // Replacing the contents keeps the handle valid, and the read gets the 2 new bytes although 4
  // were asked for.
  fs.SetFile("f", "AB");
  char data[4];
  std::size_t done = 0;
  EXPECT_EQ(fs.ReadAt(h.handle, 0, data, sizeof data, done), 0);
  EXPECT_EQ(std::string(data, done), "AB");
}

TEST(MemoryFileSystem, FailsTheChosenCallsFromTheChosenOneOn) {
  MemoryFileSystem fs;
  fs.SetFile("f", "ABCDEF");
  OpenedFile h;
  ASSERT_EQ(fs.OpenExisting("f", FileUse::kWrite, h), 0);
  // The first two reads succeed and the third fails. The failure then lasts, so the fourth fails
  // as well.
  fs.Fail(Call::kRead, kAccessDenied, /*skip=*/2);
  char data[4];
  std::size_t done = 0;
  EXPECT_EQ(fs.ReadAt(h.handle, 0, data, 2, done), 0);
  EXPECT_EQ(fs.ReadAt(h.handle, 2, data, 2, done), 0);
  EXPECT_EQ(fs.ReadAt(h.handle, 4, data, 2, done), kAccessDenied);
  // The read before the failures left 2 here, so a failing read must reset the count.
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(fs.ReadAt(h.handle, 4, data, 2, done), kAccessDenied);

  // Without a skip count the very next call of that kind fails.
  fs.Fail(Call::kWrite, kAccessDenied);
  EXPECT_EQ(fs.WriteAt(h.handle, 0, "zz", 2), kAccessDenied);
  EXPECT_EQ(fs.Contents("f"), "ABCDEF") << "a failed write wrote something";
  fs.Fail(Call::kSize, kAccessDenied);
  std::int64_t size = 7;
  EXPECT_EQ(fs.SizeOf(h.handle, size), kAccessDenied);
  fs.Fail(Call::kClose, kAccessDenied);
  // The error is reported but the handle is gone, so a caller must not close it again.
  EXPECT_EQ(fs.Close(h.handle), kAccessDenied);
  EXPECT_EQ(fs.open_handles(), 0u) << "a failed close still releases the file";
  fs.Fail(Call::kOpen, kTooManyOpenFiles);
  EXPECT_EQ(fs.OpenExisting("f", FileUse::kWrite, h), kTooManyOpenFiles);
  fs.Fail(Call::kCreate, kAccessDenied);
  // No handle is open by now, so this kAccessDenied is the chosen failure and not the refusal of a
  // held file. The contents must survive it.
  EXPECT_EQ(fs.CreateOrTruncate("f"), kAccessDenied);
  EXPECT_EQ(fs.Contents("f"), "ABCDEF");
}

}  // namespace
}  // namespace brevor
