// What every file system must do alike, run on the system's own files and on the files in
// memory that the other tests lean on: if the two part ways, the memory tests prove nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "os/error_code.h"
#include "os/system_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/support/files.h"

namespace brevor {
namespace {

// Each test here runs twice, once on real files in a temporary directory and once on files in
// memory, and must come out alike. The parameter picks the side: fs() hands out the file system
// and Name() turns a short name into what that side opens. Put, Get and Alias prepare and look at
// files without the FileSystem calls under test, so those calls are not checked by themselves. The
// fixture is made anew for each test, which therefore starts without files.
class FileSystemContract : public ::testing::TestWithParam<bool> {
 protected:
  bool memory() const { return GetParam(); }
  // The cast gives both branches the type FileSystem&; two sibling classes have no common type for
  // ?: to settle on.
  FileSystem& fs() { return memory() ? static_cast<FileSystem&>(memory_) : system_; }

  std::string Name(const std::string& name) const { return memory() ? name : dir_.File(name); }
  void Put(const std::string& name, const std::string& bytes) {
    if (memory()) {
      memory_.SetFile(name, bytes);
    } else {
      testing::WriteFileBytes(Name(name), bytes);
    }
  }
  // Tests call this while a handle is still open, so written bytes must show before Close.
  std::string Get(const std::string& name) const {
    return memory() ? memory_.Contents(name) : testing::ReadFileBytes(Name(name));
  }
  // `alias` becomes a second name of the same file.
  void Alias(const std::string& alias, const std::string& name) {
    if (memory()) {
      memory_.Link(alias, name);
    } else {
      // link(2) needs `name` to exist and `alias` not to, so Put comes first. A failed ASSERT
      // leaves this helper only; the test goes on.
      ASSERT_EQ(::link(Name(name).c_str(), Name(alias).c_str()), 0);
    }
  }

  // Declared first and so destroyed last: the directory is still there when system_ goes.
  testing::TempDir dir_;
  SystemFileSystem system_;
  MemoryFileSystem memory_;
};

TEST_P(FileSystemContract, ReadsStopAtTheEndAndWritesGoWhereTheyAreSent) {
  FileHandle h = kNoFile;
  ASSERT_EQ(fs().CreateOrOpen(Name("f"), h), 0);
  EXPECT_EQ(fs().WriteAt(h, 0, "0123456789", 10), 0);
  char data[16];
  // No true count for a 16-byte buffer, so a ReadAt that leaves `done` alone is noticed.
  std::size_t done = 99;
  // Of the 16 bytes asked for only those at 8 and 9 exist: a short read at the end is a success.
  EXPECT_EQ(fs().ReadAt(h, 8, data, sizeof data, done), 0);
  EXPECT_EQ(std::string(data, done), "89");
  // Starting past the end is no error either, just a count of 0.
  EXPECT_EQ(fs().ReadAt(h, 100, data, sizeof data, done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(fs().WriteAt(h, 3, "xy", 2), 0);
  EXPECT_EQ(fs().WriteAt(h, 12, "END", 3), 0);  // the gap reads as NUL bytes
  std::int64_t size = 0;
  EXPECT_EQ(fs().SizeOf(h, size), 0);
  // The last write sets the end: 12 + 3 = 15, with the gap at 10 and 11.
  EXPECT_EQ(size, 15);
  // The length is given because a string built from the literal alone would stop at the first NUL.
  EXPECT_EQ(Get("f"), std::string("012xy56789\0\0END", 15));
  EXPECT_EQ(fs().Close(h), 0);
}

TEST_P(FileSystemContract, AFileOpenedToBeReadIsNeverWritten) {
  Put("f", "0123456789");
  FileHandle h = kNoFile;
  ASSERT_EQ(fs().OpenExisting(Name("f"), h), 0);
  std::int64_t size = 0;
  EXPECT_EQ(fs().SizeOf(h, size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_NE(fs().WriteAt(h, 0, "xy", 2), 0);
  EXPECT_EQ(Get("f"), "0123456789");
  EXPECT_EQ(fs().Close(h), 0);
}

// A file is opened as it is, to be looked at, and only Empty loses its bytes.
TEST_P(FileSystemContract, CreatingMakesOrOpensAFileAndEmptyingIsAStepOfItsOwn) {
  Put("old", "OLD CONTENT\r\n");
  FileHandle h = kNoFile;
  ASSERT_EQ(fs().CreateOrOpen(Name("old"), h), 0);
  EXPECT_EQ(Get("old"), "OLD CONTENT\r\n");
  char data[16];
  std::size_t done = 0;
  EXPECT_EQ(fs().ReadAt(h, 0, data, sizeof data, done), 0);
  EXPECT_EQ(std::string(data, done), "OLD CONTENT\r\n");
  EXPECT_EQ(fs().Empty(h), 0);
  EXPECT_EQ(Get("old"), "");
  EXPECT_EQ(fs().WriteAt(h, 0, "NEW\r\n", 5), 0);
  EXPECT_EQ(fs().Close(h), 0);
  EXPECT_EQ(Get("old"), "NEW\r\n");
  ASSERT_EQ(fs().CreateOrOpen(Name("new"), h), 0);
  // Not 0 to begin with, so the 0 expected below must come from SizeOf.
  std::int64_t size = 7;
  EXPECT_EQ(fs().SizeOf(h, size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(fs().Close(h), 0);
  // The missing directory is not made along the way.
  EXPECT_EQ(fs().CreateOrOpen(Name("missing/out"), h), kPathNotFound);
  EXPECT_EQ(h, kNoFile);
}

// A file held is refused under every name, to be read or emptied, and keeps its bytes; it is
// free again once closed. Held to be written, it is held from before it can be emptied.
TEST_P(FileSystemContract, AFileHeldOpenIsRefusedUnderEveryNameUntilItIsClosed) {
  for (const bool written : {false, true}) {
    SCOPED_TRACE(written ? "held to be written" : "held to be read");
    Put("list", "ENTRY\r\n");
    Alias("link", "list");
    FileHandle held = kNoFile;
    ASSERT_EQ(
        written ? fs().CreateOrOpen(Name("list"), held) : fs().OpenExisting(Name("list"), held), 0);
    const std::string kept = "ENTRY\r\n";
    for (const char* name : {"list", "link"}) {
      SCOPED_TRACE(name);
      FileHandle again = kNoFile;
      FileStatus status = fs().OpenExisting(Name(name), again);
      EXPECT_EQ(status, kFileAlreadyLocked);
      EXPECT_EQ(status.cause, FailureCause::kHeldByThisRun);
      EXPECT_EQ(again, kNoFile);
      status = fs().CreateOrOpen(Name(name), again);
      EXPECT_EQ(status, kFileAlreadyLocked);
      EXPECT_EQ(status.cause, FailureCause::kHeldByThisRun);
      EXPECT_EQ(again, kNoFile);
    }
    // The refused CreateOrOpen calls must not have touched the bytes either.
    EXPECT_EQ(Get("list"), kept);
    ASSERT_EQ(fs().Close(held), 0);
    // Emptied through the other name, `list` must turn out empty too: both names reach one file.
    ASSERT_EQ(fs().CreateOrOpen(Name("link"), held), 0);
    ASSERT_EQ(fs().Empty(held), 0);
    EXPECT_EQ(Get("list"), "");
    ASSERT_EQ(fs().Close(held), 0);
    // The next round makes the link again, and link(2) fails on a name that exists.
    if (!memory()) {
      ASSERT_EQ(::unlink(Name("link").c_str()), 0);
    }
  }
}

TEST_P(FileSystemContract, MissingFilesAndPathsHaveTheirCodes) {
  Put("file", "X\r\n");
  const struct {
    const char* name;
    std::uint16_t code;
  } cases[] = {{"missing", kFileNotFound}, {"missing/file", kPathNotFound}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle h = kNoFile;
    EXPECT_EQ(fs().OpenExisting(Name(c.name), h), c.code);
    EXPECT_EQ(h, kNoFile);
  }
}

TEST_P(FileSystemContract, NamesAreIdentifiedAsTheFilesTheyReach) {
  Put("list", "ENTRY\r\n");
  Put("other", "ENTRY\r\nMORE\r\n");
  Alias("link", "list");
  FileIdentity list;
  FileIdentity link;
  FileIdentity other;
  std::int64_t size = 0;
  ASSERT_TRUE(fs().Identify(Name("list"), list, size));
  // "ENTRY" and its CR LF make 7 bytes; "MORE" and its own add 6 for the 13 below.
  EXPECT_EQ(size, 7);
  ASSERT_TRUE(fs().Identify(Name("link"), link, size));
  ASSERT_TRUE(fs().Identify(Name("other"), other, size));
  EXPECT_EQ(size, 13);
  EXPECT_EQ(list, link);
  EXPECT_NE(list, other);
  FileIdentity none;
  EXPECT_FALSE(fs().Identify(Name("missing"), none, size));
}

// Bool() gives false, then true, so the test names end in /system and /memory.
INSTANTIATE_TEST_SUITE_P(Both, FileSystemContract, ::testing::Bool(), [](const auto& param_info) {
  return param_info.param ? "memory" : "system";
});

}  // namespace
}  // namespace brevor
