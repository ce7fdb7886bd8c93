// The layouts a check of a listing tells apart, on lines as real listings have them.
#include "listing/line_shape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/support/field.h"

namespace brevor {
namespace {

using testing::MakeField;

// Columns 1 to 33 as an entry line has them: the name, the size ending in column 21, the date
// in columns 24 to 31.
std::string Laid(const char* name, const char* size, const char* date, const char* rest = "") {
  // snprintf writes at most 127 characters and a closing zero, so a longer line would be cut, not
  // overflow.
  char line[128];
  // 12 + 9 + 2 + 8 + 2 = 33 columns, so `rest` starts in column 34. The widths are minimums: a
  // name of more than 12 characters would push the size and date to the right.
  std::snprintf(line, sizeof line, "%-12s%9s  %-8s  %s", name, size, date, rest);
  return line;
}

TEST(LineShape, TellsEntriesHeadersAndContinuationsApart) {
  const std::string rule(78, '=');
  const struct {
    std::string line;
    // Depends on place as well as form: a size ending in column 20 or a date with slashes gives
    // false.
    bool size_and_date;
    // True for each line here without size and date, the empty one included, and also for an entry
    // whose name holds three rule characters in a row, such as ***NEW.ZIP.
    bool header;  // read as an entry line
    // Expects a single word that starts in column 1 and has no period, together with a size and
    // date.
    bool entry_without_period;
    // False only for the empty line and for lines whose first character is a bar in column 32. A
    // bar further left counts as text.
    bool text_before_continuation;
  } cases[] = {
      {"NEWS001.ZIP      4711  03-04-92  The first issue", true, false, false, true},
      {"OLD.ZIP           123   5-09-85  a month of one digit", true, false, false, true},
      {"ODD.ZIP           123   4- 4-06", true, false, false, true},
      {"BIG.ZIP     123456789  01-01-90  size in all nine columns", true, false, false, true},
      {"ZIP-TOOL.ARC     4321  05-06-93  one hyphen in a name", true, false, false, true},
      {"SHORT.ZIP        123  01-01-90  the size ends in column 20", false, true, false, true},
      {"SLASH.ZIP         123  01/01/90  another date", false, true, false, true},
      {"NOSIZE.ZIP             01-01-90", false, true, false, true},
      {"ARCHIVE.  May 1995.  An Example CD-ROM.", false, true, false, true},
      {Laid("===.=======", "1", "01-02-95", "a rule in the name"), true, true, false, true},
      {Laid("***NEW.ZIP", "1", "01-02-95"), true, true, false, true},
      {Laid("**NEW**.ZIP", "1", "01-02-95", "two in a row are no rule"), true, false, false, true},
      {"README           2048  04-05-91  Read this first", true, false, true, true},
      {"MAKEFILE          812  07-08-93  ", true, false, true, true},
      {Laid("ABCDEFGHIJKL", "9218", "03-25-93", "twelve letters"), true, false, true, true},
      {Laid(" README", "2048", "04-05-91", "not from column 1"), true, false, false, true},
      {Laid("READ ME", "2048", "04-05-91", "two words"), true, false, false, true},
      {"Filename          Bytes   When    About it", false, true, false, true},
      {"=====[ Area 2  News and Letters ]=====", false, true, false, true},
      {rule, false, true, false, true},
      {std::string(31, ' ') + "| a continuation line", false, true, false, false},
      {std::string(31, ' ') + "|   indented after its bar", false, true, false, false},
      {"          | a bar out of place", false, true, false, true},
      {"", false, true, false, false},
  };
  for (const auto& c : cases) {
    // The quotes make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE("'" + c.line + "'");
    const DescriptionField line = MakeField(c.line);
    EXPECT_EQ(HasSizeAndDate(line), c.size_and_date);
    EXPECT_EQ(LooksLikeHeader(line), c.header);
    EXPECT_EQ(LooksLikeEntryWithoutPeriod(line), c.entry_without_period);
    EXPECT_EQ(HasTextBeforeContinuation(line), c.text_before_continuation);
  }
}

// The description takes columns 34 to 83, that is 33 + 50.
TEST(LineShape, TextPastTheDescriptionIsTextAfterColumn83) {
  const std::string entry = Laid("FILE.ZIP", "1", "01-02-95");
  // The counts below rest on this length, so the test stops here if the layout changes.
  ASSERT_EQ(entry.size(), 33u);
  EXPECT_FALSE(HasTextPastDescription(MakeField(entry + std::string(50, 'x'))));
  // Blanks after column 83 are not text.
  EXPECT_FALSE(HasTextPastDescription(MakeField(entry + std::string(50, 'x') + "     ")));
  // The 51st x stands in column 84, the first one past the description.
  EXPECT_TRUE(HasTextPastDescription(MakeField(entry + std::string(51, 'x'))));
  // Text far to the right, in column 255, counts even when the name and description are blank.
  EXPECT_TRUE(HasTextPastDescription(MakeField(std::string(254, ' ') + "x")));
}

}  // namespace
}  // namespace brevor
