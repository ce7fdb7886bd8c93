#include "condense/condense.h"

#include <gtest/gtest.h>

#include <string>

#include "condense/rules/condense_rules.h"
#include "testing/captured_console.h"
#include "testing/reference/condense_reference.h"
#include "testing/support/field.h"
#include "text/console/console.h"

namespace brevor {
namespace {

using testing::HoldsText;
using testing::MakeField;

using namespace std::string_literals;

struct CondenseCase {
  std::string slice;
  std::string want;
};

void ExpectCondensed(const CondenseCase& c) {
  DescriptionField line = MakeField(c.slice);
  CapturedConsole console;
  CondenseDescription(line, console);
  EXPECT_TRUE(HoldsText(line, c.want)) << "slice '" << c.slice << "'";
  // A slice is at most 50 bytes and every rule shortens it: no limit is ever reached.
  EXPECT_EQ(console.bytes(), "") << "slice '" << c.slice << "'";
}

TEST(CondenseDescription, WholeDescriptions) {
  const CondenseCase cases[] = {
      {"Sorts files by name, date and size. Version 2.1",
       "Sorts files by name, date & size. Vers. 2.1"},
      {"and it is supported under Windows 95.", "& ITS supported under Win95."},
      {"A very easy to use utility that will let you", "you"},
      {"Nifty tool -- requires VGA!!!", "tool-REQ. VGA!"},
      {"Great utility - Part 1 of 3", "utility-Part 1/3"},
      {"Written for PCBoard BBS version 15.2", "for PCBoard Vers. 15.2"},
      {"MORE THAN JUST ANOTHER GAME", "GAME"},
      {"(C) COPYRIGHT 1995 ACME", "(c)1995 ACME"},
      {"PCBOARD BBS BBS", "PCBoard BBS"},
  };
  for (const CondenseCase& c : cases) ExpectCondensed(c);
}

TEST(CondenseDescription, ReplacementsWithoutATrailingBlankJoinTheNextWord) {
  const CondenseCase cases[] = {
      {"SEPTEMBER 30", "Sept30"},
      {"A UTILITY WHICH SORTS", "UTILITY :SORTS"},
      {"SUNDAY 9AM", "Sun9AM"},
      {"THERE IS MORE", "THERE'SMORE"},
      // The other month abbreviations keep their blank.
      {"NOVEMBER 5", "Nov 5"},
      {"THEY ARE FAST", "THEY'RE FAST"},
  };
  for (const CondenseCase& c : cases) ExpectCondensed(c);
}

TEST(CondenseDescription, TextRulesMatchInsideWords) {
  const CondenseCase cases[] = {
      {"DISK 11 OF 20", "DISK 11/20"},
      {"Firstly", "1stly"},
      {"MS-WINDOWS 95", "Win95"},
      {"Menu . . done", "Menu. done"},
  };
  for (const CondenseCase& c : cases) ExpectCondensed(c);
}

// The table is walked once, in order: later rules see what earlier ones made, never the reverse.
TEST(CondenseDescription, RulesApplyInOrderOnce) {
  const CondenseCase cases[] = {
      // Rule 70 makes "Windows PROGRAM", which rule 85 then shortens.
      {"MICROSOFT WINDOWS PROGRAM", "[WIN]"},
      // The digit rules come before the number words: no "1/2".
      {"ONE OF TWO", "1 OF 2"},
      // Rule 50's second pass exposes a word that only the repeat at rule 64 removes.
      {"THE.THE X", "X"},
      // "A" and "REQUIRED" are gone before the longer phrases that hold them come up.
      {"HARD DRIVE REQUIRED", "HARD DRIVE REQ."},
      {"IN A SERIES OF", "IN SERIES OF"},
      {"X | Y", "X Y"},
  };
  for (const CondenseCase& c : cases) ExpectCondensed(c);
}

// Every rule of the table, from the first to the last, changes a slice that holds its search
// text between two words, as the straightforward walk of the table does: a rule the engine
// never tries shows here, not only in the slow comparisons with that walk.
TEST(CondenseDescription, EveryRuleOfTheTableIsTried) {
  // The first rule and the last, each on a phrase that no other rule shortens.
  ExpectCondensed({"VERY EASY TO USE GAME", "GAME"});
  ExpectCondensed({"GAME MUST HAVE", "GAME"});
  for (std::size_t i = 0; i < CondenseRules.size(); ++i) {
    const std::string slice = "GAME " + std::string(CondenseRules[i].search) + " XY";
    DescriptionField fast = MakeField(slice);
    DescriptionField reference = MakeField(slice);
    CapturedConsole fast_console, reference_console;
    CondenseDescription(fast, fast_console);
    CondenseDescriptionReference(reference, reference_console);
    EXPECT_EQ(fast.view(), reference.view()) << "rule " << i + 1 << ", slice '" << slice << "'";
    EXPECT_NE(reference.view(), MakeField(slice).view()) << "rule " << i + 1 << " changes nothing";
  }
}

TEST(CondenseDescription, CleanUpBlanksBytesOutsideTheTextRange) {
  const CondenseCase cases[] = {
      {"Tab\there and 12~3", "Tab here & 12 3"},
      // A byte above 0x7D splits the word it stands in.
      {"caf\xE9 menu", "caf  menu"},
      // "}" is the last byte kept, "~" the first one blanked.
      {"X~Y}Z\x7F", "X Y}Z"},
      // Once the NUL is a blank, "A" is a word that rule 51 removes.
      {"A\0B"s, "B"},
      {"\x1F\x01Z", "  Z"},
      // Nothing but blanks is left: no rule runs and the line stays blank.
      {"\x80\xFF\xE9\x7E", ""},
  };
  for (const CondenseCase& c : cases) ExpectCondensed(c);
}

TEST(CondenseDescription, LeadingBlanksGoOnlyWithAChange) {
  const CondenseCase cases[] = {
      {"   plain words", "   plain words"},
      {"  the file", "file"},
  };
  for (const CondenseCase& c : cases) ExpectCondensed(c);
}

}  // namespace
}  // namespace brevor
