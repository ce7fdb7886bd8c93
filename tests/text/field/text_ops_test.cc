/*
 * Pins the text functions and the fixed-size fields they feed. Positions count from 1, and blanks
 * at the end are padding to Clip, CompareText and IsBlank, whereas TAB and NUL are data. Results
 * of the text functions go into PaddedString or TerminatedString through the Assign functions,
 * which cut or fill to the field's size. Some results are views into the source, so assigning a
 * field from itself is tested too.
 */
#include "text/field/text_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "text/field/fields.h"

namespace brevor {
namespace {

using namespace std::string_literals;

TEST(TextOps, ClipRemovesOnlyTrailingBlanks) {
  EXPECT_EQ(Clip("AB  "), "AB");
  EXPECT_EQ(Clip("   "), "");
  EXPECT_EQ(Clip(""), "");
  EXPECT_EQ(Clip("  A"), "  A");
  EXPECT_EQ(Clip("A \t"), "A \t");
  EXPECT_EQ(Clip("A\0 "s), "A\0"s);
  // Long texts are clipped a word of eight bytes at a time: the last byte that is not a blank
  // at every place of such a word, and past whole words of blanks, with bytes next to a blank.
  for (std::size_t size = 1; size <= 80; ++size) {
    for (std::size_t last = 0; last < size; ++last) {
      // 0x1F and 0x21 are the neighbours of the blank, and 0xA0 is a blank with its top bit set; a
      // word-wise test that is slightly off would take one of them for a blank.
      for (const char c : {'A', '\0', '!', '\x1F', '\xA0'}) {
        std::string text(size, ' ');
        text[0] = 'X';
        // Written after the X, so that at last == 0 the byte under test replaces it.
        text[last] = c;
        ASSERT_EQ(Clip(text).size(), last + 1) << size << " " << last << " " << int{c};
      }
    }
    EXPECT_EQ(Clip(std::string(size, ' ')), "") << size;
  }
}

// The characters next to the letter ranges, such as ` and { around a to z, must stay, as must
// bytes above 127.
TEST(TextOps, UpperTouchesOnlyAsciiLetters) {
  EXPECT_EQ(Upper("abc{xyz}"), "ABC{XYZ}");
  EXPECT_EQ(Upper("\x82`az@[\xE9"), "\x82`AZ@[\xE9");
}

TEST(TextOps, LeftMovesTextToTheLeftEnd) {
  struct Case {
    std::string_view text;
    long length;  // -1: the text's own
    std::string_view want;
  };
  // Leading blanks go before the length is applied: " ABCDE" cut to 3 gives ABC, not a blank and
  // AB. A text shorter than the length is filled with blanks.
  const Case cases[] = {
      {"  AB  ", -1, "AB    "}, {"   ", -1, "   "}, {"AB", -1, "AB"}, {" ABCDE", 3, "ABC"},
      {"A", 4, "A   "},         {"", -1, ""},       {"AB", 0, ""},    {"  AB", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Left(c.text, c.length), c.want) << "'" << c.text << "', " << c.length;
  }
}

TEST(TextOps, SubClampsStartAndLength) {
  struct Case {
    long start;
    std::size_t length;
    std::string_view want;
  };
  // A negative start counts from the end: -2 is the D, and only two of the five bytes asked for
  // are left. One before the text, like -9, becomes the first byte.
  const Case cases[] = {
      {4, 10, "DE"}, {6, 1, ""},    {99, 5, ""},     {1, 0, ""},
      {-2, 5, "DE"}, {-9, 2, "AB"}, {1, 5, "ABCDE"}, {5, 1, "E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sub("ABCDE", c.start, c.length), c.want) << c.start << "," << c.length;
  }
}

TEST(TextOps, SubIsAViewIntoItsArgument) {
  const std::string text = "ABCDE";
  // No bytes are copied, so the result is valid only as long as the text it points into.
  EXPECT_EQ(Sub(text, 2, 2).data(), text.data() + 1);
}

TEST(TextOps, InString) {
  struct Case {
    std::string_view needle, text;
    std::size_t step, start, want;
  };
  // The result counts steps, not bytes: BA lies at byte 3 of ABBA, which is the second place tried
  // with step 2. Step 0 means the needle's length, start 0 means 1, and 0 is returned when nothing
  // matches, also for an empty needle.
  const Case cases[] = {
      {"  ", "A  B", 1, 1, 2}, {"B", "ABAB", 1, 1, 2},  {"b", "ABAB", 1, 1, 0},
      {"", "ABAB", 1, 1, 0},   {"A", "", 1, 1, 0},      {"ABC", "AB", 1, 1, 0},
      {"A", "AB", 1, 3, 0},    {"B", "ABAB", 1, 3, 4},  {"BA", "ABBA", 2, 1, 2},
      {"B", "ABAB", 2, 1, 0},  {"AB", "XXAB", 0, 1, 2}, {"A", "BA", 1, 0, 2},
      {"B ", "AB", 1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InString(c.needle, c.text, c.step, c.start), c.want)
        << "'" << c.needle << "' in '" << c.text << "' step " << c.step << " start " << c.start;
  }
}

TEST(TextOps, ConcatKeepsEveryByte) {
  EXPECT_EQ(Concat("A  ", " B"), "A   B");
  EXPECT_EQ(Join("x", "", "y\0"s, "z"), "xy\0z"s);
  EXPECT_EQ(Len(Clip("AB  ")), 2u);
}

TEST(TextOps, CompareTextIgnoresTrailingBlanks) {
  struct Case {
    std::string_view a, b;
    int want;
  };
  // Bytes compare as unsigned, so 0x82 sorts above 0x7D.
  const Case cases[] = {
      {"ABC  ", "ABC", 0}, {"AB", "ABC", -1}, {"ABC", "AB", 1}, {" ", "", 0},     {"a", "B", 1},
      {"\x82", "\x7D", 1}, {"", "", 0},       {"A B", "A", 1},  {"\x7E", "}", 1}, {"A", "a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareText(c.a, c.b), c.want) << "'" << c.a << "' vs '" << c.b << "'";
  }
}

TEST(TextOps, IsBlank) {
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank(PaddedString<255>()));
  EXPECT_FALSE(IsBlank(" \0 "s));
  EXPECT_FALSE(IsBlank("\t"));
}

TEST(Fields, AssignPaddedCutsOrFills) {
  PaddedString<5> small;
  AssignPadded(small, "AB");
  EXPECT_EQ(small.view(), "AB   ");
  PaddedString<255> line;
  const std::string long_value(300, 'x');
  AssignPadded(line, long_value);
  EXPECT_EQ(line.view(), long_value.substr(0, 255));
  EXPECT_EQ(Len(line), 255u);
}

TEST(Fields, AssignFromTheSameFieldStoresTheComputedValue) {
  PaddedString<10> field;
  AssignPadded(field, "  AB CD");
  AssignPadded(field, Sub(field, 3, 10));  // overlapping view of the field itself
  EXPECT_EQ(field.view(), "AB CD     ");
  AssignPadded(field, Left(field, -1));
  EXPECT_EQ(field.view(), "AB CD     ");
  // With "AB CD" in the field, the parts are "CD" and "AB ", joined before the field is
  // overwritten.
  AssignPadded(field, Concat(Sub(field, 4, 2), Sub(field, 1, 3)));
  EXPECT_EQ(field.view(), "CDAB      ");
}

// One of the 64 bytes is kept for the terminator, so 63 of the 70 characters fit. The view ends at
// the first NUL, which hides the CD after it.
TEST(Fields, AssignTerminatedKeepsCapacityLessOne) {
  TerminatedString<64> name;
  EXPECT_EQ(name.view(), "");
  const std::string seventy(70, 'N');
  AssignTerminated(name, seventy);
  EXPECT_EQ(name.view(), seventy.substr(0, 63));
  AssignTerminated(name, "");
  EXPECT_EQ(name.view(), "");
  AssignTerminated(name, "AB\0CD"s);
  EXPECT_EQ(name.view(), "AB");
}

}  // namespace
}  // namespace brevor
