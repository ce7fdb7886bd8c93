#include "text/command/command_tail.h"

#include <gtest/gtest.h>

#include <string_view>

#include "text/command/command_line.h"

namespace brevor {
namespace {

struct TailCase {
  std::string_view line;
  std::string_view tail;
};

TEST(TailAfterProgramName, KeepsTheSeparatorAfterTheName) {
  const TailCase cases[] = {
      {"brevor in out", " in out"},
      {"brevor", ""},
      {"brevor ", " "},
      // TAB ends the name but is no separator of the parameters: it stays in the tail.
      {"brevor\tin out", "\tin out"},
      {"C:\\BBS\\BREVOR.EXE  in,out", "  in,out"},
      // A quoted name holds blanks and ends at the next quote, wherever the tail goes on.
      {"\"C:\\Program Files\\Brevor\\brevor.exe\" in out", " in out"},
      {"\"C:\\BBS\\brevor.exe\"in out", "in out"},
      {"\"\" in", " in"},
      {"\"C:\\Program Files\\brevor.exe in out", ""},
      {"", ""},
  };
  for (const TailCase& c : cases) {
    EXPECT_EQ(TailAfterProgramName(c.line), c.tail) << c.line;
  }
}

// The raw line of a Windows console, cut into parameters: only the name's own quotes are
// taken by the name; the tail's quotes are cut by the parameter rules.
TEST(TailAfterProgramName, LeavesTheParametersAsTyped) {
  const CommandLine command_line(
      TailAfterProgramName("\"C:\\Program Files\\brevor.exe\" \"my dir\",files.bbs 70"));
  EXPECT_EQ(command_line.CommandParameter(1), "my dir");
  EXPECT_EQ(command_line.CommandParameter(2), "files.bbs");
  EXPECT_EQ(command_line.CommandParameter(3), "70");
  EXPECT_EQ(command_line.CommandParameter(4), "");
}

}  // namespace
}  // namespace brevor
