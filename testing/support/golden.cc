/*
 * Holds the table of end-to-end cases and loads what each one expects from the test data. A case's
 * name is both its key in the table and the folder of its expected files, while its listing may
 * come from another case's folder. LoadGolden joins the two and keeps an absent listing or output
 * file apart from an empty one.
 */
#include "testing/support/golden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "testing/support/files.h"

namespace brevor::testing {

// GoogleTest finds this overload by the argument's namespace and shows the case's name in its
// messages.
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<GoldenCase>& GoldenCases() {
  // Built once and kept until the program ends, so references into it, such as those
  // GoldenCaseNamed returns, stay valid.
  static const std::vector<GoldenCase> cases = {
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
      {"lower_case_names", "sortit", {"input.dir", "Files.Bbs", "70"}, "Files.Bbs"},
      {"usage_none", nullptr, {}, nullptr},
      {"usage_one", nullptr, {"input.dir"}, nullptr},
      {"input_missing", nullptr, {"nosuch.dir", "files.bbs"}, "files.bbs"},
      {"input_path_missing", nullptr, {"nodir/nosuch.dir", "files.bbs"}, "files.bbs"},
      {"input_is_directory", nullptr, {".", "files.bbs"}, "files.bbs"},
      {"output_path_missing", "sortit", {"input.dir", "nodir/files.bbs"}, "nodir/files.bbs"},
      {"output_is_input", "sortit", {"input.dir", "input.dir"}, "input.dir"},
      {"output_full", "sortit", {"input.dir", "/dev/full"}, nullptr},
  };
  return cases;
}

const GoldenCase& GoldenCaseNamed(std::string_view name) {
  const std::vector<GoldenCase>& cases = GoldenCases();
  const auto found = std::find_if(cases.begin(), cases.end(),
                                  [name](const GoldenCase& c) { return c.name == name; });
  if (found == cases.end()) {
    std::fprintf(stderr, "no golden case %.*s\n", static_cast<int>(name.size()), name.data());
    // Ends the whole test process, since there is no case to return a reference to.
    std::abort();
  }
  return *found;
}

std::string GoldenFolder(std::string_view name) {
  return std::string(BREVOR_TEST_DATA) + "/e2e/" + std::string(name);
}

GoldenFiles LoadGolden(const GoldenCase& c) {
  GoldenFiles files;
  const std::string folder = GoldenFolder(c.name);
  // Only the input follows `data`: sortit_default_length reads sortit/input.dir but is held to the
  // expected files in its own folder.
  const std::string input = GoldenFolder(c.data != nullptr ? c.data : c.name) + "/input.dir";
  if (FileExists(input)) files.input = ReadFileBytes(input);
  files.stdout_bytes = ReadFileBytes(folder + "/expected.stdout");
  // stoi stops at the first character that is no digit, so a line end after the number does no
  // harm. A missing or empty status file makes it throw.
  files.status = std::stoi(ReadFileBytes(folder + "/expected.status"));
  if (FileExists(folder + "/expected.out")) files.out = ReadFileBytes(folder + "/expected.out");
  return files;
}

}  // namespace brevor::testing
