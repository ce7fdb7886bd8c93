// Whole runs in this process, on files in memory: the golden cases of tests/data/e2e
// (support/golden.h) once more, as the built program runs them (tests/system/golden_test.cc),
// on one thread and on two, and the faults that files in memory make where they are told to.
#include "run/conversion_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os/error_code.h"
#include "os/system_error.h"
#include "testing/captured_console.h"
#include "testing/memory_file_system.h"
#include "testing/support/error_line.h"
#include "testing/support/files.h"
#include "testing/support/golden.h"
#include "testing/support/listings.h"
#include "testing/support/process.h"
#include "text/command/command_line.h"
#include "text/file/error_state.h"

namespace brevor {
namespace {

using testing::ErrorLine;
using testing::GoldenCase;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info) {
  return info.param.name;
}

// The same runs on files in memory, with what the disk gave the cases made there: "." is a
// directory, "nodir" is missing, and /dev/full takes no byte.
class GoldenInMemoryTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenInMemoryTest, MatchesTheGoldenFiles) {
  const GoldenCase& c = GetParam();
  const testing::GoldenFiles golden = LoadGolden(c);
  for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
    SCOPED_TRACE(threads == Threads::kOne ? "one thread" : "two threads");
    MemoryFileSystem files;
    if (golden.input) files.SetFile("input.dir", *golden.input);
    files.MakeDirectory(".");
    if (std::string_view(c.name) == "output_full") {
      files.MakeDirectory("/dev");
      files.SetFile("/dev/full", "");
      files.Fail(MemoryFileSystem::Call::kWrite, kAccessDenied);
    }

    CapturedConsole console;
    const int status =
        RunConversion(CommandLine::FromArguments(c.arguments), console, files, threads);
    EXPECT_EQ(console.bytes(), golden.stdout_bytes);
    EXPECT_EQ(status, golden.status);
    const bool wrote =
        c.output != nullptr && std::string_view(c.output) != "/dev/full" && files.Exists(c.output);
    ASSERT_EQ(wrote, golden.out.has_value()) << "output file " << (wrote ? "written" : "missing");
    if (golden.out) {
      EXPECT_EQ(files.Contents(c.output), *golden.out);
    }
    EXPECT_EQ(files.open_handles(), 0u) << "a file was left open";
  }
}

INSTANTIATE_TEST_SUITE_P(Listings, GoldenInMemoryTest, ::testing::ValuesIn(testing::GoldenCases()),
                         CaseName);

// Every golden listing with its lines ended by LF alone, and with both line ends mixed: the
// same output file. (The meter counts the bytes the reads consume, so it shows its own steps.)
TEST(ConversionRun, LineEndsOfLfAloneGiveTheSameListing) {
  const auto with_line_ends = [](const std::string& listing, bool every_other) {
    std::string out;
    bool keep_cr = true;  // the first line end loses its CR
    for (std::size_t at = 0; at < listing.size(); ++at) {
      if (listing.compare(at, 2, "\r\n") == 0) {
        if (every_other && (keep_cr = !keep_cr)) out += '\r';
        out += '\n';
        ++at;
      } else {
        out += listing[at];
      }
    }
    return out;
  };
  for (const GoldenCase& c : testing::GoldenCases()) {
    const testing::GoldenFiles golden = LoadGolden(c);
    if (!golden.input || golden.status != 0 || golden.input->find("\r\n") == std::string::npos) {
      continue;
    }
    for (const bool mixed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (mixed ? ", mixed line ends" : ", LF alone"));
      MemoryFileSystem files;
      const std::string listing = with_line_ends(*golden.input, mixed);
      ASSERT_NE(listing, *golden.input);
      files.SetFile("input.dir", listing);
      CapturedConsole console;
      EXPECT_EQ(RunConversion(CommandLine::FromArguments(c.arguments), console, files), 0);
      EXPECT_EQ(files.Contents(c.output), golden.out.value_or(""));
      EXPECT_TRUE(console.bytes().ends_with("100%" + std::string(53, ' ') + "\r"));
      EXPECT_EQ(files.Contents("input.dir"), listing);
    }
  }
}

// Lines longer than the record, ended by LF alone, by CR LF or by the end of the file (with
// and without a Ctrl-Z after it): the rest is skipped to the line end and the line is kept.
TEST(ConversionRun, LongLinesEndWhereverTheirLineEnds) {
  const std::string entry = "LONG.ZIP         7  01-02-95  Reads lines of every length back";
  const std::string next = "NEXT.ZIP         8  01-02-95  Next entry";
  for (const std::size_t length : {255u, 256u, 300u, 70000u}) {
    std::string line = entry + std::string(50 - (entry.size() - 33), ' ');
    while (line.size() < length) line += "0123456789";
    line.resize(length);
    const struct {
      const char* what;
      std::string listing;
      std::string output;
    } cases[] = {
        {"LF", line + "\n" + next + "\n", entry + "\r\n" + next + "\r\n"},
        {"CR LF", line + "\r\n" + next + "\r\n", entry + "\r\n" + next + "\r\n"},
        {"end of the file", next + "\r\n" + line, next + "\r\n" + entry + "\r\n"},
        {"Ctrl-Z at the end", next + "\r\n" + line + "\x1a", next + "\r\n" + entry + "\r\n"},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(std::to_string(length) + " characters, ended by " + k.what);
      MemoryFileSystem files;
      files.SetFile("in.dir", k.listing);
      CapturedConsole console;
      EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files), 0);
      EXPECT_EQ(files.Contents("out.bbs"), k.output);
      // Every byte counted: the meter ends at 100% with no read short of the end.
      EXPECT_TRUE(console.bytes().ends_with(" 100%\r100%" + std::string(53, ' ') + "\r"));
    }
  }
}

// A listing many times the read-ahead, so that its reads come one after another.
std::string LongListing() {
  std::string listing;
  for (int i = 0; i < 6000; ++i) {
    listing += "F" + std::to_string(100000 + i) + ".ZIP       1  01-02-95  Sorts files by name\r\n";
    listing += std::string(31, ' ') + "| and date, in many passes over a long listing\r\n";
  }
  return listing;
}

// A read that fails half way (a failing disk, a network share that goes away) is no end of
// the listing: the run ends as after a failed write, the entry it was reading not written.
TEST(ConversionRun, AFailedReadEndsTheRunAsAFailure) {
  const std::string listing = LongListing();
  MemoryFileSystem whole;
  whole.SetFile("in.dir", listing);
  CapturedConsole whole_console;
  ASSERT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), whole_console, whole), 0);
  const std::string full = whole.Contents("out.bbs");

  MemoryFileSystem files;
  files.SetFile("in.dir", listing);
  files.Fail(MemoryFileSystem::Call::kRead, kAccessDenied, /*skip=*/1);
  CapturedConsole console;
  EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files), 1);
  const std::string error = ErrorLine("Access Denied");
  ASSERT_TRUE(console.bytes().ends_with("%\r" + error)) << "not the error over the meter";
  EXPECT_EQ(console.bytes().find("%" + std::string(53, ' ') + "\r"), std::string::npos)
      << "a closing percentage";
  // Every entry before the one being read when the read failed, and nothing of that one.
  const std::string written = files.Contents("out.bbs");
  EXPECT_FALSE(written.empty());
  EXPECT_LT(written.size(), full.size());
  EXPECT_TRUE(full.starts_with(written) && written.ends_with("\r\n"));
  EXPECT_EQ(files.Contents("in.dir"), listing);
  EXPECT_EQ(files.open_handles(), 0u);
}

// An output that cannot be emptied, or that another holds: the create's reason is told, and
// the old listing stays as it was.
TEST(ConversionRun, AnOutputThatCannotBeEmptiedIsLeftAsItWas) {
  using Call = MemoryFileSystem::Call;
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const struct {
    const char* what;
    Call call;
    std::size_t skip;
    std::uint16_t code;
  } cases[] = {
      {"refused", Call::kCreate, 0, kAccessDenied},
      {"held", Call::kCreate, 0, kFileAlreadyLocked},
      // The input's size is read first; the output's, before any of its lines is looked at.
      {"its size unknown", Call::kSize, 1, kAccessDenied},
  };
  for (const auto& c : cases) {
    const std::string reason(ErrorCodeText(c.code));
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.SetFile("in.dir", LongListing());
    files.SetFile("out.bbs", old);
    files.Fail(c.call, c.code, c.skip);
    CapturedConsole console;
    EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files), 1);
    EXPECT_TRUE(console.bytes().ends_with(
        "Converting IN.DIR to OUT.BBS.\r\nError Opening OUT.BBS " + ErrorLine(reason)));
    EXPECT_EQ(files.Contents("out.bbs"), old);
  }
}

// An existing output is emptied only when every whole line of its first 64 KiB, read as a
// listing is read, is blank or an entry line, as every line a run writes is: a DIR listing
// named as the output by a slip of the hand keeps every byte, and the run fails as a create
// that fails, on one thread as on two.
TEST(ConversionRun, AnOutputHoldingLinesARunNeverWritesIsNotEmptied) {
  // 64 bytes, an entry line.
  const std::string entry = "F.ZIP" + std::string(57, 'x') + "\r\n";
  const auto entries = [&](int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += entry;
    return lines;
  };
  const std::string continuation = std::string(31, ' ') + "| and more of its description\r\n";
  const std::string tail = entries(4);  // something beyond the first 64 KiB
  const struct {
    const char* what;
    std::string old;
    bool kept;
  } cases[] = {
      {"empty", "", false},
      {"entry and blank lines", "A.ZIP  one\r\n\r\n   \r\nB.ZIP  two\nC.ZIP", false},
      {"a name after a tab", "\tA.ZIP  one\r\n", false},
      {"a continuation line", "A.ZIP  one\r\n" + continuation, true},
      {"a header first", "Files of area 1\r\nA.ZIP  one\r\n", true},
      {"a header alone, without a line end", "Files of area 1", true},
      {"a period after column 12", "ABCDEFGHIJKL.ZIP\r\n", true},
      {"a period after a tab in column 9", "\t\tA.ZIP\r\n", true},
      {"a lone CR in a line", "A.ZIP\rxx\r\n", false},
      {"only the end mark before a continuation line", "A.ZIP\r\n\x1a" + continuation, false},
      {"text after an end mark inside a line", "A.ZIP\x1aheader\r\n", true},
      {"a continuation line ending at 64 KiB", entries(1023) + std::string(62, 'y') + "\r\n" + tail,
       true},
      {"a continuation line cut at 64 KiB",
       entries(1023) + std::string(31, ' ') + "| " + std::string(100, 'z') + "\r\n" + tail, false},
      {"a line whose LF lies past 64 KiB", entries(1023) + std::string(63, 'y') + "\r\n" + tail,
       false},
      {"a continuation line past 64 KiB", entries(1024) + continuation, false},
  };
  MemoryFileSystem fresh;
  fresh.SetFile("in.dir", LongListing());
  CapturedConsole fresh_console;
  ASSERT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), fresh_console, fresh), 0);
  const std::string converted = fresh.Contents("out.bbs");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
      MemoryFileSystem files;
      files.SetFile("in.dir", LongListing());
      files.SetFile("out.bbs", c.old);
      CapturedConsole console;
      const int status = RunConversion(CommandLine(" in.dir out.bbs"), console, files, threads, 2);
      EXPECT_EQ(files.open_handles(), 0u);
      EXPECT_EQ(files.Contents("in.dir"), LongListing());
      if (!c.kept) {
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(files.Contents("out.bbs") == converted);
        continue;
      }
      EXPECT_EQ(status, 1);
      EXPECT_EQ(console.bytes(),
                "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n"
                "Converting IN.DIR to OUT.BBS.\r\nError Opening OUT.BBS " +
                    ErrorLine("Access Denied"));
      EXPECT_EQ(console.failures(),
                "brevor: out.bbs: holds lines that are not file entries (a DIR listing?); not "
                "emptied: delete it, or name another output\n");
      EXPECT_TRUE(files.Contents("out.bbs") == c.old);
    }
  }
}

// From before the output is emptied until the run closes it, nobody else may take it: another
// program that tries at every step of the run, to read it or to make it anew as another run
// would, is refused every time it could see the listing unfinished.
TEST(ConversionRun, TheOutputIsHeldFromBeforeItIsEmptiedUntilItIsClosed) {
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  MemoryFileSystem whole;
  whole.SetFile("in.dir", LongListing());
  CapturedConsole whole_console;
  ASSERT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), whole_console, whole), 0);
  const std::string finished = whole.Contents("out.bbs");

  MemoryFileSystem files;
  files.SetFile("in.dir", LongListing());
  files.SetFile("out.bbs", old);
  int tries = 0;
  int taken = 0;  // tries that got the output while it was unfinished
  files.BeforeEachCall([&] {
    const std::string now = files.Contents("out.bbs");
    const bool unfinished = now != old && now != finished;
    ++tries;
    // Before the run empties it, a second run's create would empty it too: only read then.
    for (const bool create : {false, unfinished}) {
      FileHandle handle = kNoFile;
      const FileStatus status =
          create ? files.CreateOrOpen("out.bbs", handle) : files.OpenExisting("out.bbs", handle);
      if (status != 0) continue;
      files.Close(handle);
      if (unfinished) ++taken;
    }
  });
  CapturedConsole console;
  EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files), 0);
  files.BeforeEachCall(nullptr);
  EXPECT_GT(tries, 10);
  EXPECT_EQ(taken, 0);
  EXPECT_TRUE(files.Contents("out.bbs") == finished) << "the listing is not whole";
}

// A close of the output that fails (network file systems report write errors there) may have
// lost lines: the run ends as after a failed write, on one thread and on several.
TEST(ConversionRun, AFailedCloseOfTheOutputEndsTheRunAsAFailedWrite) {
  constexpr std::int32_t kInputOutputError = 5;  // EIO
  for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
    SCOPED_TRACE(threads == Threads::kOne ? "one thread" : "two threads");
    MemoryFileSystem files;
    files.SetFile("in.dir", LongListing());
    files.Fail(MemoryFileSystem::Call::kClose, kAccessDenied, 0, kInputOutputError);
    CapturedConsole console;
    EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files, threads, 2), 1);
    EXPECT_TRUE(console.bytes().ends_with("100%\r" + ErrorLine("Access Denied")));
    EXPECT_EQ(console.failures(), "brevor: out.bbs: " + SystemErrorText(kInputOutputError) + "\n");
    EXPECT_EQ(console.remarks(), "");
  }
}

// A run takes a second thread for a listing of 80 KiB or more where the process has a second
// processor, and only then: the threads that make the file system's calls tell, and the run
// writes the same whichever it takes.
TEST(ConversionRun, ASecondThreadOnlyForALargeListingAndASecondProcessor) {
  const std::string entries = testing::SampleListing(300);
  // Exactly `bytes` bytes, the header line padded with blanks (lines before the first entry
  // are dropped).
  const auto listing_of = [&entries](std::size_t bytes) {
    return "HEADER" + std::string(bytes - entries.size() - 8, ' ') + "\r\n" + entries;
  };
  const struct {
    const char* what;
    std::size_t bytes;
    std::size_t processors;
    std::size_t threads;
  } cases[] = {
      {"80 KiB on two processors", 80 * 1024, 2, 2},
      {"a byte less on two processors", 80 * 1024 - 1, 2, 1},
      {"80 KiB on one processor", 80 * 1024, 1, 1},
  };
  std::string first_output;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.SetFile("in.dir", listing_of(c.bytes));
    ASSERT_EQ(files.Contents("in.dir").size(), c.bytes);
    std::mutex mutex;
    std::set<std::thread::id> callers;
    files.BeforeEachCall([&] {
      const std::lock_guard<std::mutex> lock(mutex);
      callers.insert(std::this_thread::get_id());
    });
    CapturedConsole console;
    EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files, Threads::kByListingSize,
                            c.processors),
              0);
    EXPECT_EQ(callers.size(), c.threads);
    if (first_output.empty()) first_output = files.Contents("out.bbs");
    EXPECT_TRUE(files.Contents("out.bbs") == first_output) << "the outputs differ";
  }
}

// A standard stream that writes into one of the run's files: nothing is typed into it, neither
// file is opened, and the run fails, telling why on the stream that is another file.
TEST(ConversionRun, AStandardStreamThatIsOneOfTheFilesRefusesTheRun) {
  const std::string listing = LongListing();
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const std::string banner =
      "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n"
      "Converting IN.DIR to OUT.BBS.\r\n";
  const struct {
    const char* what;
    const char* output_is;  // the file standard output writes into, or none
    const char* error_is;   // the file standard error writes into, or none
    std::string typed;
    std::string told;
  } cases[] = {
      {"standard output is the output", "out.bbs", nullptr, "",
       "brevor: out.bbs: standard output is this file\n"},
      {"standard output is the input", "in.dir", nullptr, "",
       "brevor: in.dir: standard output is this file\n"},
      {"both streams are the output", "out.bbs", "out.bbs", "", ""},
      {"standard error is the output", nullptr, "out.bbs",
       banner + "Error Opening OUT.BBS " + ErrorLine("Access Denied"), ""},
      {"standard error is the input", nullptr, "in.dir",
       banner + "Error Opening IN.DIR " + ErrorLine("Access Denied"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
      MemoryFileSystem files;
      files.SetFile("in.dir", listing);
      files.SetFile("out.bbs", old);
      CapturedConsole console;
      FileIdentity file;
      std::int64_t size = 0;
      if (c.output_is != nullptr && files.Identify(c.output_is, file, size)) {
        console.SetOutputFile(file);
      }
      if (c.error_is != nullptr && files.Identify(c.error_is, file, size)) {
        console.SetErrorFile(file);
      }
      EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files, threads, 2), 1);
      EXPECT_EQ(console.bytes(), c.typed);
      EXPECT_EQ(console.failures(), c.told);
      EXPECT_EQ(files.Contents("out.bbs"), old);
      EXPECT_EQ(files.Contents("in.dir"), listing);
    }
  }
}

// The remark a person at a terminal gets after a whole run: what became of the listing.
TEST(ConversionRun, TheSummaryCountsWhatBecameOfTheListing) {
  const struct {
    const char* name;
    const char* remark;
  } cases[] = {
      {"sortit",
       "1 entry written, 0 entries left out for want of a description.\n"
       "0 lines before the first entry dropped."},
      {"header",
       "2 entries written, 0 entries left out for want of a description.\n"
       "2 lines before the first entry dropped."},
      {"nothing",
       "1 entry written, 3 entries left out for want of a description.\n"
       "0 lines before the first entry dropped."},
      {"output_full", ""},  // a run that fails sums nothing up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GoldenCase& golden_case = testing::GoldenCaseNamed(c.name);
    MemoryFileSystem files;
    files.SetFile("input.dir", LoadGolden(golden_case).input.value_or(""));
    files.MakeDirectory("/dev");
    files.SetFile("/dev/full", "");
    if (std::string_view(c.name) == "output_full") {
      files.Fail(MemoryFileSystem::Call::kWrite, kAccessDenied);
    }
    CapturedConsole console;
    RunConversion(CommandLine::FromArguments(golden_case.arguments), console, files);
    EXPECT_EQ(console.remarks(), c.remark);
    EXPECT_EQ(console.bytes(), LoadGolden(golden_case).stdout_bytes) << "a remark was typed";
  }
}

// A run whose reading and computing go on beside its writes types and writes exactly what a
// run on one thread does, in the same order, and ends at the same failure: a write that fails
// in the middle, a read that fails, the queue limit.
TEST(ConversionRun, WritingOnItsOwnThreadChangesNothing) {
  using Call = MemoryFileSystem::Call;
  std::string many_pieces = "HUGE.ZIP 2  01-01-95  Too many pieces\r\n";
  for (int i = 0; i < 70000; ++i) many_pieces += std::string(31, ' ') + "| more\r\n";
  std::string dotted = LongListing();
  dotted += "DOTS.ZIP 3  01-01-95  " + std::string(120, '.') + "\r\n";
  const struct {
    const char* what;
    std::string listing;
    Call call;
    std::size_t skip;  // calls of that kind that succeed first; none fail when it is huge
  } cases[] = {
      {"a whole run", LongListing(), Call::kWrite, SIZE_MAX},
      {"a write failing half way", LongListing(), Call::kWrite, 3000},
      {"the first write failing", LongListing(), Call::kWrite, 0},
      {"a read failing half way", LongListing(), Call::kRead, 1},
      {"the output's create failing", LongListing(), Call::kCreate, 0},
      {"the output's close failing", LongListing(), Call::kClose, 0},
      {"too many pieces", many_pieces, Call::kWrite, SIZE_MAX},
      {"a slice of dots, rewritten 49 times", dotted, Call::kWrite, SIZE_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    struct Outcome {
      int status;
      std::string console, failures, remarks, output;
    };
    const auto run = [&](Threads threads) {
      MemoryFileSystem files;
      files.SetFile("in.dir", c.listing);
      if (c.skip != SIZE_MAX) files.Fail(c.call, kAccessDenied, c.skip);
      CapturedConsole console;
      const int status =
          RunConversion(CommandLine(" in.dir out.bbs 4000"), console, files, threads, 2);
      return Outcome{status, console.bytes(), console.failures(), console.remarks(),
                     files.Contents("out.bbs")};
    };
    const Outcome inline_run = run(Threads::kOne);
    const Outcome threaded = run(Threads::kTwo);
    EXPECT_EQ(threaded.status, inline_run.status);
    EXPECT_TRUE(threaded.console == inline_run.console) << "the consoles differ";
    EXPECT_EQ(threaded.failures, inline_run.failures);
    EXPECT_EQ(threaded.remarks, inline_run.remarks);
    EXPECT_TRUE(threaded.output == inline_run.output) << "the outputs differ";
  }
}

// Standard output may be one of the run's own files (`brevor in.dir out.bbs >>in.dir`): what
// the start types is out before the input is opened or the output made, as in a run that types
// it itself, whichever thread writes the console.
TEST(ConversionRun, TheStartIsTypedBeforeAnyFileIsTouched) {
  class Watching final : public Console {
   public:
    explicit Watching(const MemoryFileSystem& files) : files_(files) {}
    void Write(std::string_view bytes) override {
      // A run that does not wait for its console goes on meanwhile.
      if (typed_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      touched_ = touched_ || files_.open_handles() != 0 || files_.Exists("out.bbs");
      if (!touched_) before_files_.append(bytes);
      typed_.append(bytes);
    }
    const std::string& before_files() const { return before_files_; }

   private:
    const MemoryFileSystem& files_;
    bool touched_ = false;
    std::string typed_, before_files_;
  };
  for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
    SCOPED_TRACE(threads == Threads::kOne ? "one thread" : "two threads");
    MemoryFileSystem files;
    files.SetFile("in.dir", LongListing());
    Watching console(files);
    EXPECT_EQ(RunConversion(CommandLine(" in.dir out.bbs"), console, files, threads, 2), 0);
    EXPECT_TRUE(console.before_files().starts_with("Brevor ")) << console.before_files();
    EXPECT_TRUE(console.before_files().ends_with("\r\nConverting IN.DIR to OUT.BBS.\r\n"))
        << console.before_files();
  }
}

// The input stays open, and so locked against writers, until the last line of the run is
// typed, whichever thread writes the console: at every write, as many files are open as in a
// run that types it all itself.
TEST(ConversionRun, TheInputIsHeldUntilTheRunIsTyped) {
  class Counting final : public Console {
   public:
    explicit Counting(const MemoryFileSystem& files) : files_(files) {}
    void Write(std::string_view bytes) override {
      // A run that does not wait for its console goes on meanwhile; it has the longest while
      // before each whole line (the start's and a failure's), where a meter line ends in CR.
      if (bytes.ends_with("\r\n")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else if (open_.size() % 16 == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      open_.push_back(files_.open_handles());
    }
    const std::vector<std::size_t>& open() const { return open_; }

   private:
    const MemoryFileSystem& files_;
    std::vector<std::size_t> open_;  // at each write
  };
  using Call = MemoryFileSystem::Call;
  const struct {
    const char* what;
    Call call;
    std::size_t skip;  // SIZE_MAX: no call fails
  } cases[] = {
      {"a whole run", Call::kWrite, SIZE_MAX},
      {"a write failing", Call::kWrite, 40},
      {"a read failing", Call::kRead, 1},
  };
  const std::string listing = LongListing();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto open_at_writes = [&](Threads threads) {
      MemoryFileSystem files;
      files.SetFile("in.dir", listing);
      if (c.skip != SIZE_MAX) files.Fail(c.call, kAccessDenied, c.skip);
      Counting console(files);
      RunConversion(CommandLine(" in.dir out.bbs"), console, files, threads, 2);
      return console.open();
    };
    const std::vector<std::size_t> inline_run = open_at_writes(Threads::kOne);
    ASSERT_GT(inline_run.size(), 3u);
    // The input, and the output but after a whole run: that closed it before its closing
    // percentage, which a failed close would have replaced.
    EXPECT_EQ(inline_run.back(), c.skip == SIZE_MAX ? 1u : 2u);
    EXPECT_TRUE(open_at_writes(Threads::kTwo) == inline_run);
  }
}

}  // namespace
}  // namespace brevor
