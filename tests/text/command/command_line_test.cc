/*
 * Tables check how a command tail is cut into words and how an argument list becomes a tail. Words
 * collects the parameters that CommandLine finds in a tail, so a case can compare them as one
 * list. The tail test sends the result of CommandTailFromArguments through the same cutting, so
 * that quoting and cutting must agree.
 */
#include "text/command/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevor {
namespace {

std::vector<std::string> Words(std::string_view tail) {
  const CommandLine line(tail);
  std::vector<std::string> words;
  // Parameters count from 1; a seventh word would go unnoticed, so the cases stay below that.
  for (std::size_t n = 1; n <= 6; ++n) words.emplace_back(line.CommandParameter(n));
  while (!words.empty() && words.back().empty()) words.pop_back();
  // Empty words survive only before a filled one: the tail ' "" OUT' gives "" and "OUT", but a
  // closing "" looks like a missing word.
  return words;
}

using W = std::vector<std::string>;

TEST(CommandParameter, CutsTheTailIntoWords) {
  struct Case {
    std::string_view tail;
    W want;
  };
  // Runs of blanks and commas separate once, TAB is text, and a doubled quote inside quotes is one
  // quote. A closing quote ends the word: A"B C"D gives "AB C" and "D".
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

TEST(CommandTail, QuotesArgumentsSoTheyCutBackToThemselves) {
  struct Case {
    W arguments;
    std::string_view tail;
    W words;
  };
  const Case cases[] = {
      {{"dir1", "files.bbs"}, " dir1 files.bbs", {"dir1", "files.bbs"}},
      // A comma is a separator at the console too.
      {{"dir1,files.bbs"}, " dir1,files.bbs", {"dir1", "files.bbs"}},
      {{"my dir", "out"}, " \"my dir\" out", {"my dir", "out"}},
      {{"", "out"}, " \"\" out", {"", "out"}},
      {{"a\"b", "c"}, " \"a\"\"b\" c", {"a\"b", "c"}},
      {{"tab\there"}, " tab\there", {"tab\there"}},
      {{}, "", {}},
  };
  for (const Case& c : cases) {
    // These views point into c.arguments, which outlives them.
    std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
    const std::string tail = CommandTailFromArguments(arguments);
    EXPECT_EQ(tail, c.tail);
    EXPECT_EQ(Words(tail), c.words) << "tail '" << tail << "'";
  }
}

TEST(CommandTail, LongTailsAreNotCut) {
  const std::string name(500, 'n');
  const std::vector<std::string_view> arguments = {name, "out"};
  const CommandLine line(CommandTailFromArguments(arguments));
  EXPECT_EQ(line.CommandParameter(1), name);
  EXPECT_EQ(line.CommandParameter(2), "out");
}

}  // namespace
}  // namespace brevor
