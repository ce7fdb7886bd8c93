// What every file system must do alike, run on the system's own files and on the files in
// memory that the other tests lean on: if the two part ways, the memory tests prove nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "os/error_code.h"
#include "os/memory_file_system.h"
#include "os/system_file_system.h"
#include "support/files.h"

namespace brevor {
namespace {

// Each test body runs twice, once against the in-memory files and once against the system's, with
// the bool parameter choosing which. Tests make the calls being checked through fs() and pass
// names through Name(), while Put, Get and Alias prepare and inspect files without going through
// the FileSystem interface.
class FileSystemContract : public ::testing::TestWithParam<bool> {
 protected:
  bool memory() const { return GetParam(); }
  // The cast gives both branches a common type, since the two classes have no conversion between
  // them.
  FileSystem& fs() { return memory() ? static_cast<FileSystem&>(memory_) : system_; }

  // System names land in the temporary directory and memory names stay bare, so a test must wrap a
  // name for fs() but not for Put, Get or Alias, which take bare ones.
  std::string Name(const std::string& name) const { return memory() ? name : dir_.File(name); }
  void Put(const std::string& name, const std::string& bytes) {
    if (memory()) {
      memory_.SetFile(name, bytes);
    } else {
      testing::WriteFileBytes(Name(name), bytes);
    }
  }
  std::string Get(const std::string& name) const {
    return memory() ? memory_.Contents(name) : testing::ReadFileBytes(Name(name));
  }
  // `alias` becomes a second name of the same file.
  void Alias(const std::string& alias, const std::string& name) {
    if (memory()) {
      memory_.Link(alias, name);
    } else {
      // A hard link, whose existing name comes first, the reverse of Alias. A failed ASSERT here
      // leaves only this helper, not the calling test.
      ASSERT_EQ(::link(Name(name).c_str(), Name(alias).c_str()), 0);
    }
  }

  testing::TempDir dir_;
  SystemFileSystem system_;
  MemoryFileSystem memory_;
};

TEST_P(FileSystemContract, ReadsStopAtTheEndAndWritesGoWhereTheyAreSent) {
  Put("f", "0123456789");
  OpenedFile h;
  ASSERT_EQ(fs().OpenExisting(Name("f"), FileUse::kWrite, h), 0);
  char data[16];
  // Starts at a value no read here can give, so a call that leaves it unset is noticed.
  std::size_t done = 99;
  EXPECT_EQ(fs().ReadAt(h.handle, 8, data, sizeof data, done), 0);
  EXPECT_EQ(std::string(data, done), "89");
  // Starting past the end is a success with no bytes, not an error.
  EXPECT_EQ(fs().ReadAt(h.handle, 100, data, sizeof data, done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(fs().WriteAt(h.handle, 3, "xy", 2), 0);
  EXPECT_EQ(fs().WriteAt(h.handle, 12, "END", 3), 0);  // the gap reads as NUL bytes
  std::int64_t size = 0;
  EXPECT_EQ(fs().SizeOf(h.handle, size), 0);
  EXPECT_EQ(size, 15);
  // 10 bytes, a gap at offsets 10 and 11, then 3 bytes at 12 make 15. The explicit length keeps
  // the string from ending at the first NUL.
  EXPECT_EQ(Get("f"), std::string("012xy56789\0\0END", 15));
  EXPECT_EQ(fs().Close(h.handle), 0);
}

TEST_P(FileSystemContract, CreatingEmptiesOrMakesAFileAndLeavesItClosed) {
  Put("old", "OLD CONTENT\r\n");
  EXPECT_EQ(fs().CreateOrTruncate(Name("old")), 0);
  EXPECT_EQ(Get("old"), "");
  EXPECT_EQ(fs().CreateOrTruncate(Name("new")), 0);
  OpenedFile h;
  ASSERT_EQ(fs().OpenExisting(Name("new"), FileUse::kWrite, h), 0);
  std::int64_t size = 7;
  EXPECT_EQ(fs().SizeOf(h.handle, size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(fs().Close(h.handle), 0);
  // A missing parent directory gives a different code here than when opening, where it is
  // kPathNotFound.
  EXPECT_EQ(fs().CreateOrTruncate(Name("missing/out")), kAccessDenied);
}

TEST_P(FileSystemContract, AFileHeldOpenIsRefusedUnderEveryNameUntilItIsClosed) {
  Put("list", "ENTRY\r\n");
  Alias("link", "list");
  OpenedFile held;
  ASSERT_EQ(fs().OpenExisting(Name("list"), FileUse::kWrite, held), 0);
  for (const char* name : {"list", "link"}) {
    SCOPED_TRACE(name);
    OpenedFile again;
    EXPECT_EQ(fs().OpenExisting(Name(name), FileUse::kWrite, again), kFileAlreadyLocked);
    EXPECT_EQ(again.handle, kNoFile);
    // Creating over a held file reports kAccessDenied, where opening it reports
    // kFileAlreadyLocked.
    EXPECT_EQ(fs().CreateOrTruncate(Name(name)), kAccessDenied);
  }
  // The refusal has to come before any truncation.
  EXPECT_EQ(Get("list"), "ENTRY\r\n");
  ASSERT_EQ(fs().Close(held.handle), 0);
  // Emptying through one name shows under the other, which also proves that Alias made one file
  // with two names.
  EXPECT_EQ(fs().CreateOrTruncate(Name("link")), 0);
  EXPECT_EQ(Get("list"), "");
}

TEST_P(FileSystemContract, MissingFilesAndPathsHaveTheirCodes) {
  Put("file", "X\r\n");
  const struct {
    const char* name;
    std::uint16_t code;
  } cases[] = {{"missing", kFileNotFound}, {"missing/file", kPathNotFound}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedFile h;
    EXPECT_EQ(fs().OpenExisting(Name(c.name), FileUse::kWrite, h), c.code);
    EXPECT_EQ(h.handle, kNoFile);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, FileSystemContract, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "memory" : "system"; });

}  // namespace
}  // namespace brevor
