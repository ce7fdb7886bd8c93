// The in-memory file system must behave as the system's does wherever the tests lean on it,
// and fail exactly where it is told to.
#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include "os/error_code.h"

namespace brevor {
namespace {

using Call = MemoryFileSystem::Call;

// A missing name gives kFileNotFound when its directory exists and kPathNotFound when it does not;
// a directory itself cannot be opened as a file.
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
      {"Listing.dir", 0},
      {"LISTING.DIR", kFileNotFound},
      {"dir/in", 0},
      {"dir/none", kFileNotFound},
      {"none/in", kPathNotFound},
      {"dir", kAccessDenied},
      {"sealed", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle opened = kNoFile;
    EXPECT_EQ(fs.OpenExisting(c.name, opened), c.code);
    // The handle starts as kNoFile on each pass, so a refused open must leave it that way and only
    // code 0 may set it.
    EXPECT_EQ(opened != kNoFile, c.code == 0);
    if (opened != kNoFile) {
      EXPECT_EQ(fs.Close(opened), 0);
    }
  }
  // A file that may only be read may not be emptied.
  FileHandle written = kNoFile;
  EXPECT_EQ(fs.CreateOrOpen("sealed", written), kAccessDenied);
  EXPECT_EQ(fs.Contents("sealed"), "C\r\n");
  // Counts the handles of the loop and of the refused CreateOrOpen together: none may be left
  // behind.
  EXPECT_EQ(fs.open_handles(), 0u);
}

// Another writer's change is seen through an open handle, as a file's would be.
TEST(MemoryFileSystem, ChangesMadeBesideAnOpenHandleAreSeenThroughIt) {
  MemoryFileSystem fs;
  fs.SetFile("f", "0123456789");
  FileHandle h = kNoFile;
  ASSERT_EQ(fs.OpenExisting("f", h), 0);
  std::int64_t size = 0;
  fs.Append("f", "+");
  // Ten bytes plus the appended one make 11; a size remembered from the open would still say 10.
  EXPECT_EQ(fs.SizeOf(h, size), 0);
  EXPECT_EQ(size, 11);
  fs.SetFile("f", "AB");
  char data[4];
  std::size_t done = 0;
  // Asking for four bytes of a two-byte file is a short read, not an error: the status is 0 and
  // done is 2.
  EXPECT_EQ(fs.ReadAt(h, 0, data, sizeof data, done), 0);
  EXPECT_EQ(std::string(data, done), "AB");
}

TEST(MemoryFileSystem, FailsTheChosenCallsFromTheChosenOneOn) {
  MemoryFileSystem fs;
  FileHandle h = kNoFile;
  ASSERT_EQ(fs.CreateOrOpen("f", h), 0);
  ASSERT_EQ(fs.WriteAt(h, 0, "ABCDEF", 6), 0);
  // With skip 2 the reads at 0 and 2 succeed and the third fails, as does each read tried after
  // it.
  fs.Fail(Call::kRead, kAccessDenied, /*skip=*/2, /*system=*/5);
  char data[4];
  std::size_t done = 0;
  EXPECT_EQ(fs.ReadAt(h, 0, data, 2, done), 0);
  EXPECT_EQ(fs.ReadAt(h, 2, data, 2, done), 0);
  const FileStatus failed = fs.ReadAt(h, 4, data, 2, done);
  EXPECT_EQ(failed, kAccessDenied);
  EXPECT_EQ(failed.system, 5);
  // The read before left done at 2, so 0 here shows that a failing read resets it.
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
  EXPECT_EQ(fs.CreateOrOpen("f", h), kAccessDenied);
  EXPECT_EQ(fs.Contents("f"), "ABCDEF");
  // Setting kCreate again replaces the failure above, and the skip lets one CreateOrOpen through
  // to give Empty an open handle.
  fs.Fail(Call::kCreate, kAccessDenied, /*skip=*/1);
  fs.Fail(Call::kEmpty, kAccessDenied);
  ASSERT_EQ(fs.CreateOrOpen("f", h), 0);
  EXPECT_EQ(fs.Empty(h), kAccessDenied);
  // Still six bytes: CreateOrOpen keeps what an existing file holds, and the failed Empty removes
  // nothing.
  EXPECT_EQ(fs.Contents("f"), "ABCDEF");
}

}  // namespace
}  // namespace brevor
