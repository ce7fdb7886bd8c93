/*
 * Pins how CommandLine turns its input into numbered parameters, by two routes. A raw tail passed
 * to the constructor is cut by separator and quote rules, while FromArguments takes words already
 * cut and sorts options from parameters. The tests read results back through CommandParameter,
 * numbered from 1, and use CutByShell to tell the two routes apart.
 */
#include "text/command/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevor {
namespace {

// Asks for parameters 1 to 6 and drops the empty ones at the end, since a missing parameter reads
// as empty. An empty word before a filled one stays, but a quoted empty word in last place would
// vanish, and a seventh word would go unseen.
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
  // A run of blanks and commas separates once. A quote may open in mid-word, and its closing quote
  // ends the word: A"B C"D gives AB C, then D. Inside quotes a doubled quote is one quote
  // character, so four in a row give a single one.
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

// The unclosed quote runs to the end of the tail, so OUT is still parameter 2.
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

// Before "--", an argument that begins with '-' and is more than that is an option; "--" itself
// is neither, and after it every argument is a parameter. A tail has no options.
TEST(CommandParameter, OptionsComeApartFromTheParameters) {
  const struct {
    W arguments;
    W options;
    W parameters;
    bool ended;
  } cases[] = {
      {{"in", "-o", "out", "--help"}, {"-o", "--help"}, {"in", "out"}, false},
      {{"-", "out"}, {}, {"-", "out"}, false},
      {{"--", "-odd.dir", "--", "-5"}, {}, {"-odd.dir", "--", "-5"}, true},
      {{"-V", "--", "-h"}, {"-V"}, {"-h"}, true},
      {{"in", "out", ""}, {}, {"in", "out", ""}, false},
  };
  for (const auto& c : cases) {
    const CommandLine line = CommandLine::FromArguments(c.arguments);
    EXPECT_EQ(line.Options(), c.options);
    W parameters;
    for (std::size_t n = 1; n <= line.ParameterCount(); ++n) {
      parameters.emplace_back(line.CommandParameter(n));
    }
    EXPECT_EQ(parameters, c.parameters);
    EXPECT_EQ(line.OptionsEnded(), c.ended);
    EXPECT_TRUE(line.CutByShell());
  }
  // The same marks in a tail are plain words: -o, -- and in make three parameters.
  const CommandLine tail(" -o -- in");
  EXPECT_TRUE(tail.Options().empty());
  EXPECT_EQ(tail.ParameterCount(), 3u);
  EXPECT_FALSE(tail.CutByShell());
}

}  // namespace
}  // namespace brevor
