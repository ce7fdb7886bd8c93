#include "testing/reference/rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/captured_console.h"
#include "testing/support/field.h"
#include "text/console/console.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

using testing::HoldsText;
using testing::MakeField;
using testing::Padded;
using testing::Repeat;

struct RewriteCase {
  std::string_view search;
  std::string_view replacement;  // unused by RemoveWord
  std::string in;
  std::string want;
};

TEST(RewriteRemoveWord, RemovesWholeWordsWithTheirDelimiter) {
  const RewriteCase cases[] = {
      // The added blank in front finds a word at the start of the field.
      {"THE", "", "THE FILE", "FILE"},
      // At the end of the text the word takes one padding blank with it.
      {"THE", "", "GET THE", "GET"},
      // A word that ends exactly at the last position matches through the added delimiter.
      {"THE", "", Join(Repeat("X", 251), " THE"), Repeat("X", 251)},
      {"THE", "", "the file", "file"},
      // The search text is used as passed: a lower-case one never matches.
      {"the", "", "the file", "the file"},
      {"THE", "", "THEME (THE THE, X", "THEME (THE THE, X"},
      {"THE", "", "READ THE. NOW", "READ  NOW"},
      {"THE", "", "A THE.", "A"},
      {"VERY EASY TO USE", "", "A very easy to use tool", "A tool"},
      {"THE", "", "THE THE THE X", "X"},
      // Any change drops the leading blanks; no change keeps them.
      {"THE", "", "  THE FILE", "FILE"},
      {"THE", "", "  THEME", "  THEME"},
      // Pass 2 runs after pass 1 and never goes back to blank-delimited words.
      {"THE", "", "THE.THE X", "THE X"},
      {"A", "", "A.A.A", "A"},
  };
  for (const RewriteCase& c : cases) {
    DescriptionField desc = MakeField(c.in);
    CapturedConsole console;
    RemoveWord(c.search, desc, console);
    EXPECT_TRUE(HoldsText(desc, c.want)) << "RemoveWord '" << c.search << "' in '" << c.in << "'";
    EXPECT_EQ(console.bytes(), "");
  }
}

TEST(RewriteReplaceWord, ReplacesWholeWordsAndTheirDelimiter) {
  const RewriteCase cases[] = {
      // The delimiter goes with the word, so a replacement without a blank joins the next word.
      {"OCTOBER", "Oct", "OCTOBER 12", "Oct12"},
      {"AND", "& ", "SALT AND PEPPER AND", "SALT & PEPPER &"},
      {"AND", "& ", "AND AND", "& &"},
      {"AND", "& ", Join(Repeat("X", 251), " AND"), Join(Repeat("X", 251), " &")},
      {"and", "& ", "salt and pepper", "salt and pepper"},
      {"AND", "& ", "SANDY, AND,", "SANDY, AND,"},
      {"IT IS", "ITS ", "  it is here", "ITS here"},
      // Pass 2 takes the period with the word.
      {"VERSION", "Vers. ", "VERSION.", "Vers."},
      // Pass 1 finds nothing here and is not run again after pass 2 exposes a word.
      {"VERSION", "Vers. ", "NEW VERSION.VERSION 2", "NEW Vers. VERSION 2"},
      // Equal-position stop: the replacement brings "PCBOARD BBS" back at the same place.
      {"PCBOARD BBS", "PCBoard ", "PCBOARD BBS BBS", "PCBoard BBS"},
  };
  for (const RewriteCase& c : cases) {
    DescriptionField desc = MakeField(c.in);
    CapturedConsole console;
    ReplaceWord(c.search, c.replacement, desc, console);
    EXPECT_TRUE(HoldsText(desc, c.want))
        << "ReplaceWord '" << c.search << "' by '" << c.replacement << "' in '" << c.in << "'";
    EXPECT_EQ(console.bytes(), "");
  }
}

TEST(RewriteReplaceText, ReplacesEveryOccurrenceEvenInsideWords) {
  const RewriteCase cases[] = {
      // Every search starts again at the front: three changes.
      {"..", ".", "A....B", "A.B"},
      // The trailing blanks of the field are not searched.
      {"- ", "-", "A -", "A -"},
      {"- ", "-", "A - B", "A -B"},
      {"- ", "-", "A - B -", "A -B -"},
      {"FIRST", "1st", "Firstly", "1stly"},
      {"first", "1st", "first", "first"},
      {" .", ".", "  Menu . done", "Menu. done"},
      {"1 OF ", "1/", "DISK 11 OF 20", "DISK 11/20"},
      {"MS-WINDOWS", "Windows", "ms-windows 95", "Windows 95"},
  };
  for (const RewriteCase& c : cases) {
    DescriptionField desc = MakeField(c.in);
    CapturedConsole console;
    ReplaceText(c.search, c.replacement, desc, console);
    EXPECT_TRUE(HoldsText(desc, c.want))
        << "ReplaceText '" << c.search << "' by '" << c.replacement << "' in '" << c.in << "'";
    EXPECT_EQ(console.bytes(), "");
  }
}

// The limit is reached on the 51st change of a word pass and the 101st of ReplaceText: that
// change is kept, the warning shows the whole field after it, and the pass ends.
struct LimitCase {
  const char* name;
  void (*apply)(DescriptionField&, Console&);
  std::string in;
  std::string want;
  std::string console;
};

TEST(RewriteLimits, WarnOnTheChangeThatPassesTheLimit) {
  const std::string a_128 = Join("A", Repeat(" A", 127));  // fills all 255 positions
  const std::string a_77 = Join("A", Repeat(" A", 76));
  const std::string a_ab_101 = Join("A", Repeat("B", 101));
  const LimitCase cases[] = {
      {"RemoveWord, 50 changes", [](DescriptionField& d, Console& c) { RemoveWord("A", d, c); },
       Repeat("A ", 50), "", ""},
      {"RemoveWord, 51 changes", [](DescriptionField& d, Console& c) { RemoveWord("A", d, c); },
       Repeat("A ", 51), "", Join("Too Many Iterations - Remove A,", Padded(""), "\r\n")},
      {"RemoveWord, 128 words", [](DescriptionField& d, Console& c) { RemoveWord("A", d, c); },
       a_128, a_77, Join("Too Many Iterations - Remove A,", Padded(a_77), "\r\n")},
      // Pass 2 still runs after pass 1 hit the limit.
      {"RemoveWord, then pass 2", [](DescriptionField& d, Console& c) { RemoveWord("A", d, c); },
       Join(Repeat("A ", 60), "A."), Join("A", Repeat(" A", 8)),
       Join("Too Many Iterations - Remove A,", Padded(Join(Repeat("A ", 9), "A.")), "\r\n")},
      {"ReplaceText, 100 changes",
       [](DescriptionField& d, Console& c) { ReplaceText("..", ".", d, c); }, Repeat(".", 101), ".",
       ""},
      {"ReplaceText, 101 changes",
       [](DescriptionField& d, Console& c) { ReplaceText("..", ".", d, c); }, Repeat(".", 102), ".",
       Join("Too Many Iterations - Replace ..,.,", Padded("."), "\r\n")},
      // The replacement holds its own search text at the same place: found every time.
      {"ReplaceText, A by AB",
       [](DescriptionField& d, Console& c) { ReplaceText("A", "AB", d, c); }, "A", a_ab_101,
       Join("Too Many Iterations - Replace A,AB,", Padded(a_ab_101), "\r\n")},
      // Each change moves the next hit two places on, so the equal-position stop never fires.
      {"ReplaceWord, 51 changes",
       [](DescriptionField& d, Console& c) { ReplaceWord("A", "b ", d, c); },
       Join(Repeat("A ", 51), "X"), Join(Repeat("b ", 51), "X"),
       Join("Too Many Iterations - Replace A,b ,", Padded(Join(Repeat("b ", 51), "X")), "\r\n")},
      // Hits at 1, 3, ..., 99, then 101; the 51st change leaves "A." at 101, which is where pass
      // 2 finds it first. The previous hit carries over from pass 1, so pass 2 stops at once.
      {"ReplaceWord, previous hit kept for pass 2",
       [](DescriptionField& d, Console& c) { ReplaceWord("A", "", d, c); },
       Join(Repeat("A B ", 50), "A A."), Join(Repeat("B ", 50), "A."),
       Join("Too Many Iterations - Replace A,,", Padded(Join(Repeat("B ", 50), "A.")), "\r\n")},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    DescriptionField desc = MakeField(c.in);
    CapturedConsole console;
    c.apply(desc, console);
    EXPECT_TRUE(HoldsText(desc, c.want));
    EXPECT_EQ(console.bytes(), c.console);
  }
}

}  // namespace
}  // namespace brevor
