#include "text/command/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevor {
namespace {

std::vector<std::string> Words(std::string_view tail) {
  const CommandLine line(tail);
  std::vector<std::string> words;
  for (std::size_t n = 1; n <= 6; ++n) words.emplace_back(line.CommandParameter(n));
  while (!words.empty() && words.back().empty()) words.pop_back();
  return words;
}

using W = std::vector<std::string>;

TEST(CommandParameter, CutsTheTailIntoWords) {
  struct Case {
    std::string_view tail;
    W want;
  };
  const Case cases[] = {
      {" IN OUT", {"IN", "OUT"}},
      {" IN,  OUT", {"IN", "OUT"}},
      {"IN,OUT", {"IN", "OUT"}},
      {" ,, IN , ,OUT ,", {"IN", "OUT"}},
      {" IN\tOUT", {"IN\tOUT"}},
      {"", {}},
      {"     ", {}},
      {" \"MY FILE\" OUT", {"MY FILE", "OUT"}},
      {" \"\" OUT", {"", "OUT"}},
      {" A\"B C\"D E", {"AB C", "D", "E"}},
      {" \"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
      {" \"\"\"\"", {"\""}},
      {" IN \"OUT, X", {"IN", "OUT, X"}},
      {" /X -Y NAME=VALUE", {"/X", "-Y", "NAME=VALUE"}},
      {" lower Case", {"lower", "Case"}},
      {" \"a,b\",c", {"a,b", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Words(c.tail), c.want) << "tail '" << c.tail << "'";
  }
}

TEST(CommandParameter, MissingWordsAreEmpty) {
  const CommandLine line(" IN \"OUT");
  EXPECT_EQ(line.CommandParameter(2), "OUT");
  EXPECT_EQ(line.CommandParameter(3), "");
  EXPECT_EQ(line.CommandParameter(0), "");
  EXPECT_EQ(line.CommandParameter(1000), "");
}

// Words a shell has cut are parameters exactly as given: nothing in them separates or quotes.
TEST(CommandParameter, ArgumentsAreParametersAsGiven) {
  const std::vector<std::string> arguments = {
      "a,b.dir", "out.bbs ", " lead", "\"q\"", "", "tab\there", std::string(500, 'n')};
  const CommandLine line = CommandLine::FromArguments(arguments);
  EXPECT_EQ(line.ParameterCount(), arguments.size());
  EXPECT_FALSE(line.CutAtComma());
  for (std::size_t n = 1; n <= arguments.size(); ++n) {
    EXPECT_EQ(line.CommandParameter(n), arguments[n - 1]) << "parameter " << n;
  }
  EXPECT_EQ(line.CommandParameter(arguments.size() + 1), "");
  EXPECT_EQ(CommandLine::FromArguments({}).ParameterCount(), 0u);
}

}  // namespace
}  // namespace brevor
