// The built program against the slips of a hand at a shell: two names swapped, a pattern that
// expands to three listings, a letter for a digit, an option it does not know, a file that is
// not one. None of them may cost a listing: each is refused before anything is emptied (or
// anything is opened at all), and standard error says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/support/error_line.h"
#include "testing/support/files.h"
#include "testing/support/listings.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

using testing::ErrorLine;
using testing::FileExists;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr std::string_view kBanner =
    "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n";
constexpr std::string_view kUsage =
    "                              \r\nSyntax:  BREVOR input output [linelength]\r\n";
constexpr std::string_view kTry = "brevor: Try 'brevor --help' for more information.\n";

struct Ran {
  testing::ProcessResult result;
  std::vector<std::string> files;  // what each file of the folder holds afterwards ("" if gone)
};

// The program in a folder holding `files` (name, bytes), with `arguments`.
Ran RunAmong(const std::vector<std::pair<std::string, std::string>>& files,
             const std::vector<std::string>& arguments, const std::vector<std::string>& looked_at) {
  TempDir dir;
  for (const auto& [name, bytes] : files) WriteFileBytes(dir.File(name), bytes);
  testing::Launch launch;
  launch.arguments = arguments;
  launch.directory = dir.path();
  launch.capture_stderr = true;
  Ran ran;
  ran.result = testing::RunProgram(launch);
  for (const std::string& name : looked_at) {
    ran.files.push_back(FileExists(dir.File(name)) ? ReadFileBytes(dir.File(name)) : "");
  }
  return ran;
}

std::string Announced(const std::string& input, const std::string& output) {
  return std::string(kBanner) + "Converting " + input + " to " + output + ".\r\n";
}

// A listing named as the output (the names swapped, or a pattern that gave three names) keeps
// every byte; an output of an earlier run, an empty file and a new name are written as ever.
TEST(Slips, AnOutputHoldingAListingIsNeverEmptied) {
  const std::string dir1 = testing::SampleListing(40);
  TempDir fresh;
  WriteFileBytes(fresh.File("DIR1"), dir1);
  ASSERT_EQ(testing::RunProgram({"DIR1", "FILES.BBS"}, fresh.path()).status, 0);
  const std::string files_bbs = ReadFileBytes(fresh.File("FILES.BBS"));
  ASSERT_FALSE(files_bbs.empty());
  const std::string refused =
      "brevor: DIR1: holds lines that are not file entries (a DIR listing?); not emptied: "
      "delete it, or name another output\n";

  // Swapped: FILES.BBS is read as the listing, DIR1 would be the output.
  const Ran swapped = RunAmong({{"DIR1", dir1}, {"FILES.BBS", files_bbs}}, {"FILES.BBS", "DIR1"},
                               {"DIR1", "FILES.BBS"});
  EXPECT_EQ(swapped.result.status, 1);
  EXPECT_EQ(swapped.result.stdout_bytes,
            Announced("FILES.BBS", "DIR1") + "Error Opening DIR1 " + ErrorLine("Access Denied"));
  EXPECT_EQ(swapped.result.stderr_bytes, refused);
  EXPECT_TRUE(swapped.files[0] == dir1) << "the listing was changed";
  EXPECT_TRUE(swapped.files[1] == files_bbs);

  // The names in the right order, over the FILES.BBS of the run before, or an empty one.
  for (const std::string& old : {files_bbs, std::string()}) {
    const Ran again =
        RunAmong({{"DIR1", dir1}, {"FILES.BBS", old}}, {"DIR1", "FILES.BBS"}, {"FILES.BBS"});
    EXPECT_EQ(again.result.status, 0);
    EXPECT_EQ(again.result.stderr_bytes, "");
    EXPECT_TRUE(again.files[0] == files_bbs);
  }
}

// A third word that is not a number whole, an option the program does not know, a lone '-':
// the banner and the usage text, status 2, and nothing opened, created or changed.
TEST(Slips, ACommandLineSlipOpensNothing) {
  const std::string dir1 = testing::SampleListing(10, 'A');
  const std::string dir2 = testing::SampleListing(10, 'B');
  const std::string dir3 = testing::SampleListing(10, 'C');
  const struct {
    std::vector<std::string> arguments;
    std::string told;
  } cases[] = {
      {{"DIR1", "FILES.BBS", "8o"}, "brevor: '8o' is not a line length\n"},
      {{"DIR1", "FILES.BBS", "abc"}, "brevor: 'abc' is not a line length\n"},
      {{"DIR1", "FILES.BBS", "249x"}, "brevor: '249x' is not a line length\n"},
      {{"DIR1", "DIR2", "DIR3"}, "brevor: 'DIR3' is not a line length\n"},  // brevor DIR*
      {{"DIR1", "-o", "FILES.BBS"}, "brevor: unknown option '-o'\n"},
      {{"DIR1", "FILES.BBS", "-5"}, "brevor: unknown option '-5'\n"},
      {{"DIR1", "-"}, "brevor: '-': the listing and the output must be files\n"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.arguments) trace += " " + a;
    SCOPED_TRACE("brevor" + trace);
    const Ran ran = RunAmong({{"DIR1", dir1}, {"DIR2", dir2}, {"DIR3", dir3}}, c.arguments,
                             {"DIR1", "DIR2", "DIR3", "FILES.BBS", "-o", "-"});
    EXPECT_EQ(ran.result.status, 2);
    EXPECT_EQ(ran.result.stdout_bytes, std::string(kBanner) + std::string(kUsage));
    EXPECT_EQ(ran.result.stderr_bytes, c.told + std::string(kTry));
    EXPECT_TRUE(ran.files[0] == dir1 && ran.files[1] == dir2 && ran.files[2] == dir3)
        << "a listing was changed";
    EXPECT_EQ(ran.files[3] + ran.files[4] + ran.files[5], "") << "a file was made";
  }
}

// "--" ends the options: a listing whose name begins with '-' converts as any other, and a
// negative line length after it is a number. A number the limits change, and words after the
// third, are told on standard error; standard output is what it would be without them.
TEST(Slips, WhatTheRunGoesOnWithIsToldOnStandardErrorAlone) {
  const std::string listing = testing::SampleListing(10);
  TempDir plain;
  WriteFileBytes(plain.File("in.dir"), listing);
  const testing::ProcessResult at80 =
      testing::RunProgram({"in.dir", "out.bbs", "80"}, plain.path());
  ASSERT_EQ(at80.status, 0);
  const std::string out80 = ReadFileBytes(plain.File("out.bbs"));
  const struct {
    std::vector<std::string> arguments;
    std::string input, output, told;
  } cases[] = {
      {{"--", "-odd.dir", "out.bbs", "80"}, "-odd.dir", "out.bbs", ""},
      {{"in.dir", "--", "-out.bbs", "80"}, "in.dir", "-out.bbs", ""},
      {{"--", "in.dir", "out.bbs", "-5"},
       "in.dir",
       "out.bbs",
       "brevor: line length -5 is below 60; using 80\n"},
      {{"in.dir", "out.bbs", "45"},
       "in.dir",
       "out.bbs",
       "brevor: line length 45 is below 60; using 80\n"},
      {{"in.dir", "out.bbs", "80", "DIR4"},
       "in.dir",
       "out.bbs",
       "brevor: extra operand 'DIR4' ignored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input + " " + c.output + " " + c.told);
    const Ran ran = RunAmong({{c.input, listing}}, c.arguments, {c.output});
    EXPECT_EQ(ran.result.status, 0);
    std::string shown_input = c.input, shown_output = c.output;
    for (char& ch : shown_input)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : shown_output)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string expected_console =
        Announced(shown_input, shown_output) +
        at80.stdout_bytes.substr(Announced("IN.DIR", "OUT.BBS").size());
    EXPECT_EQ(ran.result.stdout_bytes, expected_console);
    EXPECT_EQ(ran.result.stderr_bytes, c.told);
    EXPECT_TRUE(ran.files[0] == out80);
  }
}

// A file whose size reads 0 though it holds bytes (the system's own files, a stale size on a
// network share) would convert as an empty listing and empty the output: it is refused before
// the output is touched.
TEST(Slips, AListingWhoseSizeReadsZeroButHoldsDataIsRefused) {
  for (const std::string input : {"/proc/self/mountinfo", "/proc/cpuinfo"}) {
    SCOPED_TRACE(input);
    struct stat st;
    if (::stat(input.c_str(), &st) != 0 || st.st_size != 0) GTEST_SKIP() << "no such file here";
    const std::string old = "OLD.ZIP  an earlier FILES.BBS\r\n";
    const Ran ran = RunAmong({{"out.bbs", old}}, {input, "out.bbs"}, {"out.bbs"});
    EXPECT_EQ(ran.result.status, 1);
    std::string shown = input;
    for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(ran.result.stdout_bytes, Announced(shown, "OUT.BBS") + "Error Opening " + shown +
                                           " " + ErrorLine("Access Denied"));
    EXPECT_EQ(
        ran.result.stderr_bytes,
        "brevor: " + input + ": its size reads 0 but it holds data; copy it to a file first\n");
    EXPECT_EQ(ran.files[0], old);
  }
}

}  // namespace
}  // namespace brevor
