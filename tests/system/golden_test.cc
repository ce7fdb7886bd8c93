// Whole runs of the built program against the golden files of tests/data/e2e
// (support/golden.h): the whole output file, the whole standard output (meter bytes included)
// and the exit status, as a user would see them.
//
// BREVOR_UPDATE_GOLDEN=1 rewrites the expected files from the program's results; review every
// change before committing it. BREVOR_TEST_PROGRAM names another program to run in place of the
// built one, such as the Windows build under Wine (.ci/steps/40-windows.sh).
#include "testing/support/golden.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

using testing::FileExists;
using testing::GoldenCase;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info) {
  return info.param.name;
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, MatchesTheGoldenFiles) {
  const GoldenCase& c = GetParam();
  const testing::GoldenFiles golden = LoadGolden(c);
  TempDir dir;
  if (golden.input) WriteFileBytes(dir.File("input.dir"), *golden.input);

  const testing::ProcessResult result = testing::RunProgram(c.arguments, dir.path());
  const bool wrote = c.output != nullptr && FileExists(dir.File(c.output));
  const std::string out = wrote ? ReadFileBytes(dir.File(c.output)) : "";

  if (std::getenv("BREVOR_UPDATE_GOLDEN") != nullptr) {
    const std::string folder = testing::GoldenFolder(c.name);
    ::mkdir(folder.c_str(), 0755);
    WriteFileBytes(folder + "/expected.stdout", result.stdout_bytes);
    WriteFileBytes(folder + "/expected.status", std::to_string(result.status) + "\n");
    if (wrote) WriteFileBytes(folder + "/expected.out", out);
    GTEST_SKIP() << "golden files written";
  }

  EXPECT_EQ(result.stdout_bytes, golden.stdout_bytes);
  EXPECT_EQ(result.status, golden.status);
  ASSERT_EQ(wrote, golden.out.has_value()) << "output file " << (wrote ? "written" : "missing");
  if (golden.out) {
    EXPECT_EQ(out, *golden.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Listings, GoldenTest, ::testing::ValuesIn(testing::GoldenCases()),
                         CaseName);

}  // namespace
}  // namespace brevor
