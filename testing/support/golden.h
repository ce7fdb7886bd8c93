// The end-to-end golden cases of tests/data/e2e: each runs the program on a small listing and
// holds what it must leave: expected.stdout, expected.status, and expected.out when the run
// leaves an output file. A case's input is input.dir in its own folder or in another case's.
#ifndef BREVOR_TESTING_SUPPORT_GOLDEN_H_
#define BREVOR_TESTING_SUPPORT_GOLDEN_H_

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace brevor::testing {

struct GoldenCase {
  const char* name;
  const char* data;  // folder of input.dir, when it is not the case's own
  std::vector<std::string> arguments;
  const char* output;  // the file the run writes, relative to its directory
};

void PrintTo(const GoldenCase& c, std::ostream* os);

/// Every case, in a fixed order.
const std::vector<GoldenCase>& GoldenCases();
/// The case of that name; the test fails when there is none.
const GoldenCase& GoldenCaseNamed(std::string_view name);

/// tests/data/e2e/NAME.
std::string GoldenFolder(std::string_view name);

struct GoldenFiles {
  std::optional<std::string> input;  // the listing, when the case has one
  std::string stdout_bytes;
  int status = -1;
  std::optional<std::string> out;  // the output file, when the run leaves one
};
GoldenFiles LoadGolden(const GoldenCase& c);

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_GOLDEN_H_
