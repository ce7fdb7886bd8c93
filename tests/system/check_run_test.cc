// The built program as a script runs it before an import: a check of a listing that tells by
// its exit status whether there is anything to look at, a run that keeps every file, and the
// help and version words wherever they stand. (Under Wine the Windows program ends its check's
// lines with CR LF, and its standard error reads as its standard output: see faults_test.cc.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

using testing::FileExists;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string kSorts = "SORTIT.ZIP      12345  01-02-95  Sorts files by name, date and size.";
const std::string kEmpty = "EMPTY.ZIP        1234  01-02-95";

// The lines as LF ends them, whichever line end the platform's program gives its check.
std::string InLf(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

struct Ran {
  testing::ProcessResult result;
  std::vector<std::string> names;  // what the folder holds afterwards
};

Ran RunOn(const std::string& listing, const std::vector<std::string>& arguments) {
  TempDir dir;
  WriteFileBytes(dir.File("DIR1"), listing);
  testing::Launch launch{arguments, dir.path()};
  launch.capture_stderr = true;
  Ran ran;
  ran.result = testing::RunProgram(launch);
  for (const char* name : {"DIR1", "FILES.BBS", "60"}) {
    if (FileExists(dir.File(name))) ran.names.emplace_back(name);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("DIR1")), listing);
  return ran;
}

TEST(CheckRun, ItsExitStatusTellsAScriptWhetherToImport) {
  const std::string clean = kSorts + "\r\n" + std::string(31, ' ') + "| and more\r\n";
  const Ran nothing = RunOn(clean, {"--check", "DIR1"});
  EXPECT_EQ(nothing.result.status, 0);
  EXPECT_EQ(InLf(nothing.result.stdout_bytes),
            "DIR1: 0 findings in 2 lines; 1 entry written, 0 more with --keep-empty\n");

  const Ran found = RunOn(clean + kEmpty + "\r\n", {"--check", "DIR1", "60"});
  EXPECT_EQ(found.result.status, 1);
  EXPECT_EQ(InLf(found.result.stdout_bytes),
            "DIR1:1: cut: " + kSorts.substr(0, 60) + "\nDIR1:3: left out: " + kEmpty +
                "\nDIR1: 2 findings in 3 lines: 1 left out, 1 cut; 1 entry written, 1 more with "
                "--keep-empty\n");
  // Every line ends alike.
  const std::string& typed = found.result.stdout_bytes;
  EXPECT_TRUE(typed.find("\r\n") == std::string::npos || InLf(typed).size() + 3 == typed.size());

  const Ran slip = RunOn(clean, {"--check"});
  EXPECT_EQ(slip.result.status, 2);
  EXPECT_EQ(InLf(slip.result.stdout_bytes),
            "Usage: brevor --check [OPTION]... INPUT [LINELENGTH]\n");

  const Ran missing = RunOn(clean, {"--check", "NOSUCH"});
  EXPECT_EQ(missing.result.status, 1);
  EXPECT_TRUE(missing.result.stdout_bytes.starts_with("brevor: NOSUCH: "));
  if (testing::ProgramUnderTest() == BREVOR_BINARY) {
    EXPECT_EQ(slip.result.stderr_bytes,
              "brevor: missing input file name\nbrevor: Try 'brevor --help' for more "
              "information.\n");
    EXPECT_EQ(missing.result.stderr_bytes, "brevor: NOSUCH: No such file or directory\n");
    EXPECT_EQ(found.result.stderr_bytes, "");
  }
  for (const Ran* ran : {&nothing, &found, &slip, &missing}) {
    EXPECT_EQ(ran->names, std::vector<std::string>{"DIR1"}) << "a check wrote a file";
  }
}

// --keep-empty writes a line for the entry without a description, and types exactly what the
// run without it types.
TEST(CheckRun, KeepEmptyWritesEveryFileAndTypesWhatARunTypes) {
  const std::string listing = kEmpty + "\r\n" + kSorts + "\r\n" + kEmpty + "  \r\n";
  TempDir dir;
  WriteFileBytes(dir.File("DIR1"), listing);
  const testing::ProcessResult plain = testing::RunProgram({"DIR1", "FILES.BBS"}, dir.path());
  ASSERT_EQ(plain.status, 0);
  const std::string plain_out = ReadFileBytes(dir.File("FILES.BBS"));
  const testing::ProcessResult kept =
      testing::RunProgram({"--keep-empty", "DIR1", "FILES.BBS"}, dir.path());
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.stdout_bytes, plain.stdout_bytes);
  EXPECT_EQ(plain_out, "SORTIT.ZIP      12345  01-02-95  Sorts files by name, date & size.\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("FILES.BBS")), kEmpty + "\r\n" + plain_out + kEmpty + "\r\n");
}

// A help or version word is answered wherever it stands among the words (on Linux before "--").
TEST(CheckRun, HelpAndVersionWordsAreAnsweredWhereverTheyStand) {
  const std::vector<std::vector<std::string>> asked = {
      {"--help", "DIR1"}, {"DIR1", "--help"}, {"DIR1", "FILES.BBS", "-h"}, {"--check", "-?"}};
  for (const auto& arguments : asked) {
    const Ran ran = RunOn(kSorts + "\r\n", arguments);
    EXPECT_EQ(ran.result.status, 0) << arguments[0] << " " << arguments[1];
    EXPECT_TRUE(ran.result.stdout_bytes.starts_with("Usage: brevor [OPTION]... INPUT OUTPUT"))
        << arguments[0] << " " << arguments[1];
    EXPECT_EQ(ran.names, std::vector<std::string>{"DIR1"});
  }
  const Ran version = RunOn(kSorts + "\r\n", {"DIR1", "FILES.BBS", "-V"});
  EXPECT_EQ(version.result.status, 0);
  EXPECT_TRUE(InLf(version.result.stdout_bytes).starts_with("brevor 1.0\nCopyright (c) "));
  EXPECT_NE(version.result.stdout_bytes.find("There is NO WARRANTY, to the extent permitted by "
                                             "law."),
            std::string::npos);
  EXPECT_EQ(version.names, std::vector<std::string>{"DIR1"});
}

}  // namespace
}  // namespace brevor
