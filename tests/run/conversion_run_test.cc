// The built program, run on small listings, against golden files: the whole output file, the
// whole standard output (meter bytes included) and the exit status.
//
// Each case lives in tests/data/e2e/NAME: input.dir (copied into a fresh directory as the
// program's input), expected.stdout, expected.status, and expected.out when the run leaves an
// output file. BREVOR_UPDATE_GOLDEN=1 rewrites the expected files from the program's results;
// review every change before committing it. BREVOR_TEST_PROGRAM names another program to run in
// place of the built one, such as the Windows build under Wine (.ci/steps/40-windows.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/process.h"

namespace brevor {
namespace {

using testing::FileExists;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFileBytes;

struct GoldenCase {
  const char* name;
  const char* data;  // folder of input.dir, when it is not the case's own
  std::vector<std::string> arguments;
  const char* output;  // the file the run writes, relative to its directory
};

const GoldenCase kCases[] = {
    {"sortit", nullptr, {"input.dir", "files.bbs", "80"}, "files.bbs"},
    {"sortit_default_length", "sortit", {"input.dir", "files.bbs"}, "files.bbs"},
    {"header", nullptr, {"input.dir", "files.bbs"}, "files.bbs"},
    {"nothing", nullptr, {"input.dir", "files.bbs"}, "files.bbs"},
    {"cut60", nullptr, {"input.dir", "files.bbs", "60"}, "files.bbs"},
    {"cut4000", nullptr, {"input.dir", "files.bbs", "4000"}, "files.bbs"},
    {"last_no_crlf", nullptr, {"input.dir", "files.bbs"}, "files.bbs"},
    {"empty", nullptr, {"input.dir", "files.bbs"}, "files.bbs"},
    {"blank_lines", nullptr, {"input.dir", "files.bbs"}, "files.bbs"},
    {"squeeze", nullptr, {"input.dir", "files.bbs"}, "files.bbs"},
    // Names are shown upper-cased but opened as typed; a comma separates parameters.
    {"lower_case_names", "sortit", {"input.dir,Files.Bbs", "70"}, "Files.Bbs"},
    {"usage_none", nullptr, {}, nullptr},
    {"usage_one", nullptr, {"input.dir"}, nullptr},
    {"input_missing", nullptr, {"nosuch.dir", "files.bbs"}, "files.bbs"},
    {"input_path_missing", nullptr, {"nodir/nosuch.dir", "files.bbs"}, "files.bbs"},
    {"input_is_directory", nullptr, {".", "files.bbs"}, "files.bbs"},
    {"output_path_missing", "sortit", {"input.dir", "nodir/files.bbs"}, "nodir/files.bbs"},
    {"output_is_input", "sortit", {"input.dir", "input.dir"}, "input.dir"},
    {"output_full", "sortit", {"input.dir", "/dev/full"}, nullptr},
};

std::string Folder(const std::string& name) {
  return std::string(BREVOR_TEST_DATA) + "/e2e/" + name;
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, MatchesTheGoldenFiles) {
  const GoldenCase& c = GetParam();
  const std::string folder = Folder(c.name);
  const std::string input = Folder(c.data != nullptr ? c.data : c.name) + "/input.dir";
  TempDir dir;
  if (FileExists(input)) WriteFileBytes(dir.File("input.dir"), ReadFileBytes(input));

  const testing::ProcessResult result =
      RunProgram(testing::ProgramUnderTest(), c.arguments, dir.path());
  const bool wrote = c.output != nullptr && FileExists(dir.File(c.output));
  const std::string out = wrote ? ReadFileBytes(dir.File(c.output)) : "";

  if (std::getenv("BREVOR_UPDATE_GOLDEN") != nullptr) {
    ::mkdir(folder.c_str(), 0755);
    WriteFileBytes(folder + "/expected.stdout", result.stdout_bytes);
    WriteFileBytes(folder + "/expected.status", std::to_string(result.status) + "\n");
    if (wrote) WriteFileBytes(folder + "/expected.out", out);
    GTEST_SKIP() << "golden files written";
  }

  EXPECT_EQ(result.stdout_bytes, ReadFileBytes(folder + "/expected.stdout"));
  EXPECT_EQ(std::to_string(result.status) + "\n", ReadFileBytes(folder + "/expected.status"));
  const bool expect_output = FileExists(folder + "/expected.out");
  ASSERT_EQ(wrote, expect_output) << "output file " << (wrote ? "written" : "missing");
  if (expect_output) {
    EXPECT_EQ(out, ReadFileBytes(folder + "/expected.out"));
  }
}

INSTANTIATE_TEST_SUITE_P(Listings, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brevor

namespace brevor {
namespace {

// More pieces than the description queue holds: the run ends with the error text over the
// meter, and the entries written before stay in the file.
TEST(ConversionRun, QueueOverflowEndsTheRunKeepingEarlierEntries) {
  TempDir dir;
  std::string listing = "KEPT.ZIP            1  01-01-95  Written before overflow\r\n";
  listing += "HUGE.ZIP            2  01-01-95  Too many pieces\r\n";
  for (int i = 0; i < 70000; ++i) listing += std::string(31, ' ') + "| more\r\n";
  WriteFileBytes(dir.File("input.dir"), listing);

  const testing::ProcessResult result =
      RunProgram(testing::ProgramUnderTest(), {"input.dir", "files.bbs"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")),
            "KEPT.ZIP            1  01-01-95  Written before overflow\r\n");
  const std::string error_line = "Insufficient Memory" + std::string(61, ' ') + "\r\n";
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
