// The built program against the faults its users meet: no room left for the output, a console
// reader that goes away, files it may not open, odd and huge lines, every byte value, and an
// input that grows while it is read. Each run must end as the conversion run says, with every
// line it added in the output file and the input listing as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/support/error_line.h"
#include "testing/support/files.h"
#include "testing/support/listings.h"
#include "testing/support/meter.h"
#include "testing/support/namespaces.h"
#include "testing/support/process.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

using testing::ErrorLine;
using testing::FileExists;
using testing::Launch;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string Announced(const std::string& input, const std::string& output) {
  return "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\nConverting " + input +
         " to " + output + ".\r\n";
}

std::string ClosingLine(const std::string& percentage) {
  return percentage + "%" + std::string(53, ' ') + "\r";
}

std::size_t MeterLines(const std::string& console) {
  return static_cast<std::size_t>(std::count(console.begin(), console.end(), '%'));
}

// Columns 1 to 33 of an entry line: name, size and date.
std::string EntryStart(const std::string& name, int size) {
  std::string start = name;
  start.resize(12, ' ');
  const std::string digits = std::to_string(size);
  start += std::string(9 - digits.size(), ' ') + digits + "  01-02-95  ";
  return start;
}

struct Outcome {
  int status = -1;
  std::string console;
  std::string output;  // the output file afterwards, when there is one
};

// The program in `directory` with its standard output captured; `output`, when not empty, is
// the file read afterwards.
Outcome RunIn(const std::string& directory, const std::vector<std::string>& arguments,
              const std::string& output, bool unprivileged = false) {
  Launch launch;
  launch.arguments = arguments;
  launch.directory = directory;
  launch.unprivileged = unprivileged;
  // The build may sit below a folder only root may enter: the unprivileged user runs a copy.
  std::optional<TempDir> reachable;
  if (unprivileged) {
    reachable.emplace();
    launch.program = testing::ProgramCopyForEveryone(*reachable);
  }
  const testing::ProcessResult result = testing::RunProgram(launch);
  Outcome run;
  run.status = result.status;
  run.console = result.stdout_bytes;
  const std::string output_path = directory + "/" + output;
  if (!output.empty() && FileExists(output_path)) run.output = ReadFileBytes(output_path);
  return run;
}

// What an undisturbed run makes of `listing`.
Outcome ConvertUndisturbed(const std::string& listing, const std::vector<std::string>& extra = {}) {
  TempDir dir;
  WriteFileBytes(dir.File("input.dir"), listing);
  std::vector<std::string> arguments = {"input.dir", "files.bbs"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return RunIn(dir.path(), arguments, "files.bbs");
}

// Most faults start from a listing and what an undisturbed run makes of it, and run again in a
// folder that holds the listing as input.dir.
class RunFault : public ::testing::Test {
 protected:
  /// Takes the sample listing of `entries` entries and converts it undisturbed (which must
  /// succeed): listing_ and full_.
  void TakeListing(int entries) {
    listing_ = testing::SampleListing(entries);
    full_ = ConvertUndisturbed(listing_);
    ASSERT_EQ(full_.status, 0);
  }
  /// A new folder holding the listing as input.dir.
  std::unique_ptr<TempDir> FolderWithListing() const {
    auto dir = std::make_unique<TempDir>();
    WriteFileBytes(dir->File("input.dir"), listing_);
    return dir;
  }

  std::string listing_;
  Outcome full_;
};

// The lines of `full` that fit whole into `room` bytes.
std::string WholeLinesWithin(const std::string& full, std::size_t room) {
  std::size_t end = 0;
  while (true) {
    const std::size_t next = full.find("\r\n", end);
    if (next == std::string::npos || next + 2 > room) return full.substr(0, end);
    end = next + 2;
  }
}

// A run that runs out of room for its output: the error text over the meter, status 1, the
// lines added before in the file (with at most the part of the failed line that fitted).
void ExpectEndedForLackOfRoom(const Outcome& run, const std::string& full, std::size_t room) {
  EXPECT_EQ(run.status, 1);
  const std::string error = ErrorLine("Access Denied");
  ASSERT_GT(run.console.size(), error.size());
  EXPECT_EQ(run.console.substr(run.console.size() - error.size()), error);
  EXPECT_EQ(run.console[run.console.size() - error.size() - 1], '\r') << "not over the meter";
  ASSERT_LT(room, full.size()) << "the listing would fit";
  const std::string whole = WholeLinesWithin(full, room);
  EXPECT_GT(whole.size(), 0u) << "no line fits before the output is full";
  // Exactly the whole lines that fit: the line that found no room leaves nothing behind.
  EXPECT_EQ(run.output, whole);
}

// ---- No room for the output ----------------------------------------------------------------

// Fills the file system at `dir` up to its last page, and tells how many bytes are left.
bool FillAllButOnePage(const std::string& dir, std::size_t& room) {
  const std::string filler = dir + "/filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const std::string page(4096, 'f');
  off_t size = 0;
  while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    size += static_cast<off_t>(page.size());
  }
  const bool freed = size > 4096 && ::ftruncate(fd, size - 4096) == 0;
  ::close(fd);
  struct statvfs st;
  if (!freed || ::statvfs(dir.c_str(), &st) != 0) return false;
  room = static_cast<std::size_t>(st.f_bavail) * st.f_bsize;
  return room > 0;
}

TEST_F(RunFault, OutputOnASmallFullFileSystemKeepsTheLinesWrittenBefore) {
  ASSERT_NO_FATAL_FAILURE(TakeListing(300));
  const std::unique_ptr<TempDir> folder = FolderWithListing();
  const TempDir& dir = *folder;
  ASSERT_EQ(::mkdir(dir.File("small").c_str(), 0755), 0);
  const int status = testing::RunInChild([&] {
    std::size_t room = 0;
    if (!testing::EnterMountNamespace() ||
        ::mount("brevor-test", dir.File("small").c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k") != 0 ||
        !FillAllButOnePage(dir.File("small"), room)) {
      return testing::kNoNamespaceOfOurOwn;
    }
    const Outcome run = RunIn(dir.path(), {"input.dir", "small/files.bbs"}, "small/files.bbs");
    // The mount goes with this process: what the test looks at is kept beside it.
    WriteFileBytes(dir.File("kept.bbs"), run.output);
    WriteFileBytes(dir.File("console"), run.console);
    WriteFileBytes(dir.File("room"), std::to_string(room));
    return run.status;
  });
  if (status == testing::kNoNamespaceOfOurOwn)
    GTEST_SKIP() << "no file system of our own can be made";

  const Outcome run = {status, ReadFileBytes(dir.File("console")),
                       ReadFileBytes(dir.File("kept.bbs"))};
  ExpectEndedForLackOfRoom(run, full_.output, std::stoul(ReadFileBytes(dir.File("room"))));
  EXPECT_EQ(ReadFileBytes(dir.File("input.dir")), listing_);
}

// ulimit -f: a write beyond the limit fails like one on a full disk; it must not end the
// process with a signal.
TEST_F(RunFault, OutputBeyondTheFileSizeLimitKeepsTheLinesWrittenBefore) {
  ASSERT_NO_FATAL_FAILURE(TakeListing(300));
  const std::unique_ptr<TempDir> folder = FolderWithListing();
  const TempDir& dir = *folder;
  constexpr long kLimit = 5000;
  testing::Pipe console;  // a pipe has no size to limit
  Launch launch{{"input.dir", "files.bbs"}, dir.path(), console.write_end()};
  launch.file_size_limit = kLimit;
  const pid_t pid = testing::StartProgram(launch);
  console.CloseWriteEnd();
  Outcome run;
  run.console = testing::ReadToEnd(console.read_end());
  run.status = testing::WaitForExit(pid);
  run.output = ReadFileBytes(dir.File("files.bbs"));

  ExpectEndedForLackOfRoom(run, full_.output, kLimit);
}

// A close of the output that fails once the file is closed, as on NFS, where the server
// refuses the last writes only then (EIO): the lines may be lost, so the run ends as after a
// failed write, and says why in the system's words. The input is as it was.
TEST_F(RunFault, AFailedCloseOfTheOutputOnTheDiskFailsTheRun) {
  if (!testing::LoadsPreloadedLibraries(testing::ProgramUnderTest())) {
    // ProgramSuitesOn runs this test on the twins held to one thread and to two, which load it.
    GTEST_SKIP() << "a program linked statically loads no library that makes close fail";
  }
  ASSERT_NO_FATAL_FAILURE(TakeListing(300));
  const std::unique_ptr<TempDir> folder = FolderWithListing();
  const TempDir& dir = *folder;
  Launch launch{{"input.dir", "files.bbs"}, dir.path()};
  launch.capture_stderr = true;
  launch.environment.emplace();
  std::string asan_options = "ASAN_OPTIONS=verify_asan_link_order=0";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view v(*variable);
    if (v.starts_with("ASAN_OPTIONS=")) {
      asan_options += ":" + std::string(v.substr(13));
    } else if (!v.starts_with("LD_PRELOAD=")) {
      launch.environment->emplace_back(v);
    }
  }
  // The sanitizers' runtime must come first among the libraries, unless told otherwise.
  launch.environment->push_back(asan_options);
  launch.environment->push_back(std::string("LD_PRELOAD=") + BREVOR_CLOSE_FAILS_LIBRARY);
  launch.environment->push_back("BREVOR_CLOSE_FAILS=files.bbs");
  const testing::ProcessResult run = testing::RunProgram(launch);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.stdout_bytes.ends_with("100%\r" + ErrorLine("Access Denied")))
      << run.stdout_bytes.substr(run.stdout_bytes.size() -
                                 std::min<std::size_t>(200, run.stdout_bytes.size()));
  EXPECT_EQ(run.stderr_bytes, "brevor: files.bbs: Input/output error\n");
  EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), full_.output) << "the lines are all written";
  EXPECT_EQ(ReadFileBytes(dir.File("input.dir")), listing_);
}

// ---- A console nobody reads ----------------------------------------------------------------

// brevor in out | head -c 10, and brevor in out >&-: the console's failures are no failure of
// the run, which converts to its end. The meter text is far more than a pipe holds.
TEST_F(RunFault, ConsoleReaderGoneOrConsoleClosedTheRunStillConvertsEverything) {
  ASSERT_NO_FATAL_FAILURE(TakeListing(4000));
  ASSERT_GT(full_.console.size(), 3u * 65536u);

  for (const bool closed_from_the_start : {false, true}) {
    SCOPED_TRACE(closed_from_the_start ? "closed from the start" : "reader gone after 10 bytes");
    const std::unique_ptr<TempDir> folder = FolderWithListing();
    const TempDir& dir = *folder;
    testing::Pipe console;
    Launch launch{
        {"input.dir", "files.bbs"}, dir.path(), closed_from_the_start ? -1 : console.write_end()};
    const pid_t pid = testing::StartProgram(launch);
    console.CloseWriteEnd();
    if (!closed_from_the_start) {
      EXPECT_EQ(testing::ReadUpTo(console.read_end(), 10), "Brevor 1.0");
    }
    console.CloseReadEnd();
    EXPECT_EQ(testing::WaitForExit(pid), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), full_.output);
    EXPECT_EQ(ReadFileBytes(dir.File("input.dir")), listing_) << "the listing was written to";
  }
}

// ---- Files that may not be opened ----------------------------------------------------------

// What a path holds afterwards, as a file's bytes; "(none)" when there is nothing there and
// "(directory)" for a directory.
std::string Holds(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "(none)";
  if (S_ISDIR(st.st_mode)) return "(directory)";
  return ReadFileBytes(path);
}

void ReadOnly(const std::string& path) {
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}

struct RefusedOpen {
  const char* name;
  const char* output;  // the output name; the input is input.dir, mode 0666
  std::function<void(const TempDir&)> prepare;
  bool unprivileged;    // permission bits bind only for a user other than root
  const char* refused;  // the name in the error line
  const char* text;     // its error text
  std::string left;     // what the output name leads to afterwards (see Holds)
};

TEST_F(RunFault, RefusedOpensLeaveTheListingAsItWas) {
  const std::string listing = testing::SampleListing(3);
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const RefusedOpen cases[] = {
      {.name = "output read-only",
       .output = "files.bbs",
       .prepare =
           [&old](const TempDir& d) {
             WriteFileBytes(d.File("files.bbs"), old);
             ReadOnly(d.File("files.bbs"));
           },
       .unprivileged = true,
       .refused = "FILES.BBS",
       .text = "Access Denied",
       .left = old},
      // The failed create goes unseen; the open after it finds no file.
      {.name = "output in a read-only directory",
       .output = "sealed/files.bbs",
       .prepare = [](const TempDir& d) { ASSERT_EQ(::mkdir(d.File("sealed").c_str(), 0555), 0); },
       .unprivileged = true,
       .refused = "SEALED/FILES.BBS",
       .text = "File Not Found",
       .left = "(none)"},
      {.name = "output a directory",
       .output = "files.bbs",
       .prepare =
           [](const TempDir& d) { ASSERT_EQ(::mkdir(d.File("files.bbs").c_str(), 0755), 0); },
       .unprivileged = false,
       .refused = "FILES.BBS",
       .text = "Access Denied",
       .left = "(directory)"},
      {.name = "output a symbolic link to the input",
       .output = "link.bbs",
       .prepare =
           [](const TempDir& d) {
             ASSERT_EQ(::symlink("input.dir", d.File("link.bbs").c_str()), 0);
           },
       .unprivileged = false,
       .refused = "LINK.BBS",
       .text = "File Is Already Locked",
       .left = listing},
      {.name = "output a hard link to the input",
       .output = "link.bbs",
       .prepare =
           [](const TempDir& d) {
             ASSERT_EQ(::link(d.File("input.dir").c_str(), d.File("link.bbs").c_str()), 0);
           },
       .unprivileged = false,
       .refused = "LINK.BBS",
       .text = "File Is Already Locked",
       .left = listing},
  };
  for (const RefusedOpen& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The unprivileged user must reach the directory and open the input for writing.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    WriteFileBytes(dir.File("input.dir"), listing);
    ASSERT_EQ(::chmod(dir.File("input.dir").c_str(), 0666), 0);
    c.prepare(dir);

    const Outcome run = RunIn(dir.path(), {"input.dir", c.output}, "", c.unprivileged);
    if (run.status == testing::kCannotDropPrivileges) GTEST_SKIP() << "cannot give up root";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, Announced("INPUT.DIR", Upper(c.output)) + "Error Opening " + c.refused +
                               " " + ErrorLine(c.text));
    EXPECT_EQ(ReadFileBytes(dir.File("input.dir")), listing);
    EXPECT_EQ(Holds(dir.File(c.output)), c.left);
  }
}

// In a child in a mount namespace of its own: a file system in memory at `folder`, filled by
// `fill` and then mounted read-only. False when the system gives no such namespace.
bool MountReadOnly(const std::string& folder, const std::function<void()>& fill) {
  if (!testing::EnterMountNamespace() ||
      ::mount("brevor-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
    return false;
  }
  fill();
  return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// A listing that may only be read, on a read-only medium or as a file of another user's,
// converts as the same listing anywhere else does, and stays as it was.
TEST_F(RunFault, AListingThatMayOnlyBeReadConvertsAsAnyOther) {
  const std::string listing = testing::SampleListing(30);
  TempDir plain;
  ASSERT_EQ(::mkdir(plain.File("ro").c_str(), 0755), 0);
  WriteFileBytes(plain.File("ro/input.dir"), listing);
  const Outcome expected = RunIn(plain.path(), {"ro/input.dir", "files.bbs"}, "files.bbs");
  ASSERT_EQ(expected.status, 0);

  {
    SCOPED_TRACE("a file this user may only read");
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.File("ro").c_str(), 0755), 0);
    WriteFileBytes(dir.File("ro/input.dir"), listing);
    ReadOnly(dir.File("ro/input.dir"));
    const Outcome run = RunIn(dir.path(), {"ro/input.dir", "files.bbs"}, "files.bbs", true);
    if (run.status == testing::kCannotDropPrivileges) GTEST_SKIP() << "cannot give up root";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, expected.console);
    EXPECT_EQ(run.output, expected.output);
    EXPECT_EQ(ReadFileBytes(dir.File("ro/input.dir")), listing);
  }
  {
    SCOPED_TRACE("a file system mounted read-only");
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("ro").c_str(), 0755), 0);
    const int status = testing::RunInChild([&] {
      if (!MountReadOnly(dir.File("ro"),
                         [&] { WriteFileBytes(dir.File("ro/input.dir"), listing); })) {
        return testing::kNoNamespaceOfOurOwn;
      }
      const Outcome run = RunIn(dir.path(), {"ro/input.dir", "files.bbs"}, "files.bbs");
      WriteFileBytes(dir.File("console"), run.console);
      WriteFileBytes(dir.File("input.after"), ReadFileBytes(dir.File("ro/input.dir")));
      return run.status;
    });
    if (status == testing::kNoNamespaceOfOurOwn)
      GTEST_SKIP() << "no file system of our own can be made";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(dir.File("console")), expected.console);
    EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), expected.output);
    EXPECT_EQ(ReadFileBytes(dir.File("input.after")), listing);
  }
}

// An output on a medium mounted read-only is refused, and what a job that throws the console
// away sees says why in the system's words; the old listing stays, and so does the medium. A
// new name there is one the medium cannot make: as missing as a name in a folder that may not
// be written.
TEST_F(RunFault, AnOutputOnAReadOnlyMediumIsRefusedInTheSystemsWords) {
  const std::string listing = testing::SampleListing(3);
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const struct {
    const char* output;  // below ro/, where files.bbs holds `old`
    const char* text;    // the error text typed
    std::string left;    // what the name leads to afterwards (see Holds)
  } cases[] = {
      {"files.bbs", "Access Denied", old},
      {"new.bbs", "File Not Found", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    ASSERT_EQ(::mkdir(dir.File("ro").c_str(), 0755), 0);
    const std::string output = std::string("ro/") + c.output;
    const int status = testing::RunInChild([&] {
      if (!MountReadOnly(dir.File("ro"), [&] { WriteFileBytes(dir.File("ro/files.bbs"), old); })) {
        return testing::kNoNamespaceOfOurOwn;
      }
      Launch launch{{"input.dir", output}, dir.path()};
      launch.capture_stderr = true;
      const testing::ProcessResult run = testing::RunProgram(launch);
      WriteFileBytes(dir.File("console"), run.stdout_bytes);
      WriteFileBytes(dir.File("told"), run.stderr_bytes);
      WriteFileBytes(dir.File("output.after"), Holds(dir.File(output)));
      return run.status;
    });
    if (status == testing::kNoNamespaceOfOurOwn) GTEST_SKIP() << "no file system of our own";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFileBytes(dir.File("console")), Announced("INPUT.DIR", Upper(output)) +
                                                      "Error Opening " + Upper(output) + " " +
                                                      ErrorLine(c.text));
    EXPECT_EQ(ReadFileBytes(dir.File("told")), "brevor: " + output + ": Read-only file system\n");
    EXPECT_EQ(ReadFileBytes(dir.File("output.after")), c.left);
  }
}

// Names go to the system's file calls and to the console as bytes, never through a shell or a
// format.
TEST_F(RunFault, NamesAreTakenLiterally) {
  TempDir dir;
  const std::string name = "in$(touch made)%n%s;`touch made`|touch made";
  const Outcome run = RunIn(dir.path(), {name, "files.bbs"}, "");
  EXPECT_EQ(run.status, 1);
  const std::string shown = "IN$(TOUCH MADE)%N%S;`TOUCH MADE`|TOUCH MADE";
  EXPECT_EQ(run.console, Announced(shown, "FILES.BBS") + "Error Opening " + shown + " " +
                             ErrorLine("File Not Found"));
  EXPECT_FALSE(FileExists(dir.File("made")));
  EXPECT_FALSE(FileExists(dir.File("files.bbs")));
}

// Each argument the shell hands over is one name, byte for byte: a comma or a blank inside it,
// a trailing one too, is part of it. No other file is read, made or emptied.
TEST_F(RunFault, EachArgumentIsOneNameAsGiven) {
  ASSERT_NO_FATAL_FAILURE(TakeListing(3));
  const std::string& listing = listing_;
  const Outcome& expected = full_;
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* written;  // the file that gets the listing, or none
  } cases[] = {
      {"a comma in the input's name", {"a,b.dir", "ab.bbs"}, "ab.bbs"},
      {"a trailing blank in the output's name", {"a,b.dir", "out.bbs "}, "out.bbs "},
      {"a blank inside a name", {"a,b.dir", "my files.bbs"}, "my files.bbs"},
      {"two names joined by a comma", {"a,b.dir,out.bbs"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir.File("a,b.dir"), listing);
    for (const char* other : {"a", "b.dir", "out.bbs", "my", "files.bbs"}) {
      WriteFileBytes(dir.File(other), old);
    }
    const Outcome run = RunIn(dir.path(), c.arguments, c.written ? c.written : "");
    if (c.written == nullptr) {
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(run.console.ends_with("Syntax:  BREVOR input output [linelength]\r\n"));
    } else {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, expected.output);
      EXPECT_NE(run.console.find("Converting A,B.DIR to " + Upper(Clip(c.arguments[1])) + ".\r\n"),
                std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(dir.File("a,b.dir")), listing);
    for (const char* other : {"a", "b.dir", "out.bbs", "my", "files.bbs"}) {
      EXPECT_EQ(ReadFileBytes(dir.File(other)), old) << other << " was touched";
    }
  }
}

// A listing to read must be a file: a pipe, a FIFO or a device has no size to meter and may
// never end, and was converted as empty. It is refused before the output is touched.
TEST_F(RunFault, AnInputThatIsNoRegularFileIsRefused) {
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const std::string reason = "not a regular file; the listing to read must be a file";
  for (const char* input : {"/dev/stdin", "fifo", "/dev/zero"}) {
    SCOPED_TRACE(input);
    TempDir dir;
    WriteFileBytes(dir.File("files.bbs"), old);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    testing::Pipe listing;  // standard input: a pipe that holds a listing
    const std::string bytes = testing::SampleListing(3);
    ASSERT_EQ(::write(listing.write_end(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    listing.CloseWriteEnd();
    Launch launch;
    launch.arguments = {input, "files.bbs"};
    launch.directory = dir.path();
    launch.capture_stderr = true;
    launch.stdin_fd = listing.read_end();
    const testing::ProcessResult run = testing::RunProgram(launch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.stdout_bytes, Announced(Upper(input), "FILES.BBS") + "Error Opening " +
                                    Upper(input) + " " + ErrorLine("Access Denied"));
    EXPECT_EQ(run.stderr_bytes, "brevor: " + std::string(input) + ": " + reason + "\n");
    EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), old);
  }
}

// The listing is only read: it is never opened for writing, so whoever watches it for writes
// (a path unit or an incron job that rebuilds FILES.BBS when DIR1 changes) is not set off.
TEST_F(RunFault, TheListingIsNeverOpenedForWriting) {
  TempDir dir;
  WriteFileBytes(dir.File("input.dir"), testing::SampleListing(3));
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.File("input.dir").c_str(),
                                IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY),
            0);
  ASSERT_EQ(RunIn(dir.path(), {"input.dir", "files.bbs"}, "files.bbs").status, 0);
  alignas(inotify_event) char events[4096];
  const ssize_t got = ::read(watch, events, sizeof events);
  ::close(watch);
  ASSERT_GT(got, 0) << "the run did not open the listing";
  std::uint32_t seen = 0;
  for (ssize_t at = 0; at < got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    seen |= event->mask;
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_NE(seen & IN_CLOSE_NOWRITE, 0u);
  EXPECT_EQ(seen & (IN_CLOSE_WRITE | IN_MODIFY), 0u);
}

// ---- Lines of every length and bytes of every value ----------------------------------------

// An entry line reads as its first 255 characters however long it is, and its line end goes
// with it: the next line is read as its own, and each read redraws the meter once.
TEST_F(RunFault, AnEntryLineOfAnyLengthReadsAsItsFirst255Characters) {
  const std::string description = "Reads lines of every length back";
  const std::string entry = EntryStart("LONG.ZIP", 7) + description;
  const std::string expected =
      entry + " more text on its next line\r\n" + EntryStart("NEXT.ZIP", 8) + "Next entry\r\n";
  for (const std::size_t length : {254u, 255u, 256u, 10'000'000u}) {
    SCOPED_TRACE(length);
    std::string line = entry + std::string(50 - description.size(), ' ');
    while (line.size() < length) line += "0123456789";
    line.resize(length);
    const std::string listing = line + "\r\n" + std::string(31, ' ') +
                                "| more text on its next line\r\n" + EntryStart("NEXT.ZIP", 8) +
                                "Next entry\r\n";
    const Outcome run = ConvertUndisturbed(listing);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(MeterLines(run.console), 3u + 1u);
    EXPECT_TRUE(run.console.ends_with(ClosingLine("100")));
  }
}

// Every byte value, NUL included, in the kept columns of entry lines and in descriptions.
// Columns 1 to 33 reach the output byte for byte; descriptions only with their bytes from
// 0x20 to 0x7D. (TAB, LF and Ctrl-Z, which the reader handles itself, stand in descriptions.)
TEST_F(RunFault, AListingOfEveryByteValue) {
  std::string kept_bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != '\t' && b != '\n' && b != 0x1a && b != '.') kept_bytes.push_back(static_cast<char>(b));
  }
  std::vector<std::string> starts;
  for (std::size_t at = 0; at < kept_bytes.size(); at += 32) {
    std::string bytes = kept_bytes.substr(at, 32);
    bytes.resize(32, '_');
    // Column 9: an entry line whatever the rest holds.
    starts.push_back(bytes.substr(0, 8) + "." + bytes.substr(8));
  }
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != '\n' && b != 0x1a) all.push_back(static_cast<char>(b));
  }
  all.push_back('\x1a');  // a Ctrl-Z inside a line ends that line, after every other byte

  std::string listing;
  for (const std::string& start : starts) listing += start + "Entry with bytes of every value\r\n";
  for (std::size_t at = 0; at < all.size(); at += 50) {
    listing += std::string(31, ' ') + "| " + all.substr(at, 50) + "\r\n";
  }
  const Outcome run = ConvertUndisturbed(listing, {"4000"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.console.ends_with(ClosingLine("100")));

  std::vector<std::string> lines;
  for (std::size_t at = 0; at < run.output.size();) {
    const std::size_t end = run.output.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF";
    lines.push_back(run.output.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), starts.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(lines[i].size(), 33u);
    EXPECT_EQ(lines[i].substr(0, 33), starts[i]);
    const std::string description = lines[i].substr(33);
    EXPECT_TRUE(std::all_of(description.begin(), description.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7d;
    })) << description;
  }
  // The continuation lines belong to the last entry. Their slices, cleaned: the first keeps
  // its blanks in front (nothing in it is rewritten), so its 46 characters end at "*", a TAB
  // having moved the text on; the second keeps 46 of its 50; the third ends where the bytes
  // above 0x7D begin; the others are blank.
  EXPECT_EQ(lines.back(), starts.back() + "Entry with bytes of every value !\"#$%&'()* " +
                              "456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`a " +
                              "fghijklmnopqrstuvwxyz{|}");
}

// ---- An input that grows while it is read --------------------------------------------------

// Another program appends to the listing while the run reads it: the size taken at opening
// bounds the reads, so the run converts the listing as it was and the meter ends at 100%.
TEST_F(RunFault, AnInputThatGrowsWhileReadIsConvertedAsItWasOpened) {
  ASSERT_NO_FATAL_FAILURE(TakeListing(3000));
  const Outcome& before = full_;
  const std::unique_ptr<TempDir> folder = FolderWithListing();
  const TempDir& dir = *folder;
  testing::Pipe console;
  const pid_t pid =
      testing::StartProgram({{"input.dir", "files.bbs"}, dir.path(), console.write_end()});
  console.CloseWriteEnd();
  // The first meter line comes after the first read, so the input is open and its size
  // taken; the run then stalls on the pipe until the test reads on.
  std::string seen = testing::ReadThrough(console.read_end(), '\n');
  seen += testing::ReadThrough(console.read_end(), '\n');
  seen += testing::ReadThrough(console.read_end(), '\n');
  seen += testing::ReadThrough(console.read_end(), '\r');
  ASSERT_TRUE(seen.ends_with("%\r")) << "no meter line";
  {
    const int append = ::open(dir.File("input.dir").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(append, 0);
    const std::string more = testing::SampleListing(500);
    EXPECT_EQ(::write(append, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    ::close(append);
  }
  seen += testing::ReadToEnd(console.read_end());
  EXPECT_EQ(testing::WaitForExit(pid), 0);
  EXPECT_EQ(seen, before.console);
  EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), before.output);
}

// ---- A listing beyond 4 GiB ----------------------------------------------------------------

// Sizes and counters past 32 bits: an entry whose line runs over a hole of more than 4 GiB,
// with entries before and after it. Every meter line shows its share of the whole size, and
// every entry is written. The listing is sparse and in memory, so it takes no room and reads
// fast; on a disk the hole would be read through the page cache.
TEST_F(RunFault, AListingBeyondFourGibibytesMetersEveryLine) {
  const std::string base = testing::MemoryBackedBase();
  if (base.empty()) GTEST_SKIP() << "no file system in memory for a sparse listing";
  const TempDir dir(base);
  constexpr std::uint64_t kHole = (std::uint64_t{1} << 32) + 4321;
  std::vector<std::string> lines;  // every line as read, its line end included
  for (int i = 0; i < 3; ++i) {
    lines.push_back(EntryStart("HEAD" + std::to_string(i) + ".ZIP", i) + "Ahead of hole\r\n");
  }
  const std::string huge = EntryStart("HUGE.ZIP", 4) + "Runs on past 4 gibibytes";
  for (int i = 0; i < 3; ++i) {
    lines.push_back(EntryStart("TAIL" + std::to_string(i) + ".ZIP", i) + "Behind hole\r\n");
  }
  std::string head;
  for (int i = 0; i < 3; ++i) head += lines[static_cast<std::size_t>(i)];
  std::string tail = "\r\n";
  for (int i = 3; i < 6; ++i) tail += lines[static_cast<std::size_t>(i)];
  {
    const std::string path = dir.path() + "/input.dir";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string start = head + huge;
    const bool made =
        ::pwrite(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()) &&
        ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(start.size() + kHole)) ==
            static_cast<ssize_t>(tail.size());
    ::close(fd);
    if (!made) GTEST_SKIP() << "no sparse file of more than 4 GiB here";
  }

  const Outcome run = RunIn(dir.path(), {"input.dir", "files.bbs"}, "files.bbs");
  EXPECT_EQ(run.status, 0);
  std::string expected_output;
  for (int i = 0; i < 3; ++i) expected_output += lines[static_cast<std::size_t>(i)];
  expected_output += huge + "\r\n";
  for (int i = 3; i < 6; ++i) expected_output += lines[static_cast<std::size_t>(i)];
  EXPECT_EQ(run.output, expected_output);

  const std::uint64_t total = head.size() + huge.size() + kHole + tail.size();
  std::vector<std::uint64_t> reads;
  for (int i = 0; i < 3; ++i) reads.push_back(lines[static_cast<std::size_t>(i)].size());
  reads.push_back(huge.size() + kHole + 2);
  for (int i = 3; i < 6; ++i) reads.push_back(lines[static_cast<std::size_t>(i)].size());
  std::string expected_console = Announced("INPUT.DIR", "FILES.BBS");
  std::uint64_t done = 0;
  for (const std::uint64_t bytes : reads) {
    done += bytes;
    expected_console += testing::ExpectedMeterLine(static_cast<std::int64_t>(done),
                                                   static_cast<std::int64_t>(total));
  }
  ASSERT_EQ(done, total);
  expected_console += ClosingLine("100");
  EXPECT_EQ(run.console, expected_console);
}

// More pieces than the description queue holds: the run ends with the error text over the
// meter, and the entries written before stay in the file.
TEST_F(RunFault, QueueOverflowEndsTheRunKeepingEarlierEntries) {
  TempDir dir;
  std::string listing = "KEPT.ZIP            1  01-01-95  Written before overflow\r\n";
  listing += "HUGE.ZIP            2  01-01-95  Too many pieces\r\n";
  for (int i = 0; i < 70000; ++i) listing += std::string(31, ' ') + "| more\r\n";
  WriteFileBytes(dir.File("input.dir"), listing);

  testing::Launch launch{{"input.dir", "files.bbs"}, dir.path()};
  launch.capture_stderr = true;
  const testing::ProcessResult result = testing::RunProgram(launch);
  EXPECT_EQ(result.status, 1);
  // The piece of line 65,537 would be the 65,536th of its entry. (Under Wine the Windows
  // program cannot tell its standard error from its standard output when both are files:
  // Wine gives the files it hands over no identity, and the line stays on standard output.)
  if (testing::ProgramUnderTest() == BREVOR_BINARY) {
    EXPECT_EQ(result.stderr_bytes,
              "brevor: input.dir: more than 65,535 description lines for one entry, at input "
              "line 65,537\n");
  }
  EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")),
            "KEPT.ZIP            1  01-01-95  Written before overflow\r\n");
  const std::string error_line = ErrorLine("Insufficient Memory");
  ASSERT_GE(result.stdout_bytes.size(), error_line.size() + 1);
  EXPECT_EQ(result.stdout_bytes.substr(result.stdout_bytes.size() - error_line.size()), error_line);
  // The 65,536th piece fails: one entry line, 65,535 pieces on its own line and after it.
  EXPECT_EQ(result.stdout_bytes[result.stdout_bytes.size() - error_line.size() - 1], '\r');
  const std::size_t meter_lines = static_cast<std::size_t>(
      std::count(result.stdout_bytes.begin(), result.stdout_bytes.end(), '%'));
  EXPECT_EQ(meter_lines, 2u + 65535u);
}

}  // namespace
}  // namespace brevor
