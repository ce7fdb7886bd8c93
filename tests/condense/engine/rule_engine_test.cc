// The fast rule engine against the straightforward rewrite procedures, on generated input.
#include "condense/engine/rule_engine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "condense/condense.h"
#include "condense/engine/working_text.h"
#include "condense/rules/condense_rules.h"
#include "testing/captured_console.h"
#include "testing/reference/condense_reference.h"
#include "testing/reference/rewrite.h"
#include "testing/support/field.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// Words and phrases the rules look for, written in mixed case, with the punctuation and
// numbers descriptions carry.
class SliceMaker {
 public:
  // The generator is the only state that changes after construction, so one seed gives one
  // sequence of texts. The pieces are drawn by index: adding an extra, a rule or another random
  // draw shifts every later slice of the tests below.
  explicit SliceMaker(std::uint32_t seed) : random_(seed) {
    for (const CondenseRule& rule : CondenseRules) pieces_.emplace_back(rule.search);
    for (const char* extra : {"of",
                              " of ",
                              "OF",
                              "a",
                              "the",
                              ".",
                              ",",
                              "(",
                              ")",
                              "[",
                              "]",
                              "{",
                              "}",
                              "-",
                              "--",
                              "...",
                              "!!!",
                              "//",
                              "/",
                              "1",
                              "2",
                              "3",
                              "12",
                              "1 of 3",
                              "Part",
                              "disk",
                              "utility",
                              "Windows",
                              "win",
                              "tool",
                              "v2.0",
                              "  ",
                              " ",
                              "  .",
                              ". ",
                              "|",
                              "caf\xE9",
                              "\t",
                              "~",
                              "WINDOWS",
                              "ms-windows 95",
                              "first",
                              "Secondly",
                              "Version",
                              "version.",
                              "the.",
                              "and.",
                              "AND",
                              "it is",
                              "There is",
                              "one",
                              "ONE OF TWO"}) {
      pieces_.emplace_back(extra);
    }
  }

  // Lowers each capital on a coin toss and leaves other bytes alone, so "OF" may come back as
  // "oF". A coin is drawn only for a capital, so the number of draws depends on the text.
  std::string MixCase(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z' && Coin()) c = static_cast<char>(c + 0x20);
    }
    return text;
  }

  /// A line of up to `limit` bytes built from pieces, separators and stray bytes.
  std::string Line(std::size_t limit) {
    std::string line;
    // The target runs from 0 to `limit` inclusive, so empty lines occur too.
    const std::size_t target = Below(limit + 1);
    while (line.size() < target) {
      // Two of eight outcomes add a single byte, any value or a separator, and the other six add a
      // whole piece, so rule texts dominate the line.
      switch (Below(8)) {
        case 0:
          line.push_back(static_cast<char>(Below(256)));
          break;
        case 1:
          line.push_back(" .,-"[Below(4)]);
          break;
        default:
          line += MixCase(pieces_[Below(pieces_.size())]);
      }
      // One time in three nothing follows, so the next piece joins this one directly and a word
      // may turn up inside a longer one.
      if (Below(3) != 0) line.push_back(Below(5) == 0 ? '.' : ' ');
    }
    // The last piece can run past the target and even past `limit`: 48 bytes and a piece of 12
    // make 60, cut to 50. Taking the smaller size keeps resize from padding a short line with zero
    // bytes.
    line.resize(std::min(line.size(), limit));
    return line;
  }

  std::string Piece() { return MixCase(pieces_[Below(pieces_.size())]); }
  // `n` must be at least 1, since 0 - 1 wraps round to the largest size_t. The result lies in 0 to
  // n - 1 and can index a container of n elements directly.
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool Coin() { return Below(2) == 0; }

 private:
  std::mt19937 random_;
  std::vector<std::string> pieces_;
};

using testing::MakeField;

// The reference walk takes about 0.3 ms a slice: the slices are shared out over shards that
// ctest runs side by side. Every shard makes the whole sequence and checks its own share.
constexpr int kShards = 8;

// The parameter is the shard's number, 0 to kShards - 1.
class RuleEngineSlow : public ::testing::TestWithParam<int> {};

TEST_P(RuleEngineSlow, CondensesSlicesExactlyAsTheReference) {
  SliceMaker maker(20261222);
  for (int i = 0; i < 103000; ++i) {
    // Slices as a listing has them, and then texts of any length up to the whole field,
    // which the rules may cut from long to short while they work.
    const bool listing_slice = i < 100000;
    // The limit is 50 for the first 100000 slices, then 40 + 0 to 215, that is 40 to 255.
    const std::string slice = maker.Line(listing_slice ? 50 : 40 + maker.Below(216));
    // The skip must come after the slice is drawn. Each shard then sees the same slice at the same
    // `i`, and together they check each slice once: slice 17 belongs to shard 1, as 17 % 8 = 1.
    // Skipping before the draw would give the shards different sequences.
    if (i % kShards != GetParam()) continue;
    DescriptionField fast = MakeField(slice);
    DescriptionField reference = MakeField(slice);
    CapturedConsole fast_console, reference_console;
    // A listing's slice comes with the extent the listing reader gives it.
    const std::size_t length =
        CondenseDescription(fast, fast_console, listing_slice ? 50 : fast.kCapacity);
    CondenseDescriptionReference(reference, reference_console);
    ASSERT_EQ(fast.view(), reference.view()) << "slice '" << slice << "'";
    // The fast engine also returns the length of its result without trailing blanks, which is held
    // against the reference's text and not its own.
    ASSERT_EQ(length, Clip(reference.view()).size()) << "slice '" << slice << "'";
    ASSERT_EQ(fast_console.bytes(), reference_console.bytes()) << "slice '" << slice << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RuleEngineSlow, ::testing::Range(0, kShards),
                         [](const auto& param_info) {
                           // The names become part of the test names, which must be unique and
                           // hold only letters, digits and underscores.
                           return "shard" + std::to_string(param_info.param);
                         });

// Whole fields, searches that grow the text, and repeats enough to reach the iteration limits
// and the equal-position stop.
TEST(RuleEngine, PrimitivesMatchTheReferenceOnWholeFields) {
  SliceMaker maker(7);
  // In pairs such as A to AB or X to X X, the replacement contains its own search text, so each
  // step leaves something to find again. Others shrink the text or keep its length.
  const std::vector<std::pair<std::string, std::string>> looping = {
      {"A", "AB"}, {"A", "A"}, {"A B", "A "}, {"AB", "B"}, {"A", "a"}, {"X", "X X"}, {"A A", "A"}};
  for (int i = 0; i < 60000; ++i) {
    std::string text;
    std::string search;
    std::string replacement;
    if (maker.Below(3) == 0) {
      const auto& [s, r] = looping[maker.Below(looping.size())];
      search = s;
      replacement = maker.Coin() ? r : maker.MixCase(r);
      const std::string unit = maker.Coin() ? s : s + (maker.Coin() ? " " : ".");
      while (text.size() < 260) text += maker.MixCase(unit) + (maker.Below(4) == 0 ? "." : " ");
      // The text is at least 260 bytes here, so this only cuts, to 0 to 255 bytes, and may end in
      // the middle of a unit.
      text.resize(maker.Below(256));
    } else {
      text = maker.Line(255);
      // The search text must be in capitals: only the description is upper-cased for the
      // comparison, so a lower-case letter here would never match.
      search = Upper(maker.Piece());
      replacement = maker.Piece();
      // One time in four the search text leads its own replacement, which brings repeated matches
      // to the generated pairs as well.
      if (maker.Below(4) == 0) replacement = maker.MixCase(search) + replacement;
    }
    if (search.empty()) continue;
    const int kind = static_cast<int>(maker.Below(3));
    DescriptionField fast = MakeField(text);
    DescriptionField reference = MakeField(text);
    CapturedConsole fast_console, reference_console;
    // `rewrite` works on `fast` and is still alive when the results are compared, so each
    // primitive must have its result in the field by the time it returns.
    WorkingText rewrite(fast);
    switch (kind) {
      case 0:
        rewrite.RemoveWord(search, fast_console);
        RemoveWord(search, reference, reference_console);
        break;
      case 1:
        rewrite.ReplaceWord(search, replacement, fast_console);
        ReplaceWord(search, replacement, reference, reference_console);
        break;
      default:
        rewrite.ReplaceText(search, replacement, fast_console);
        ReplaceText(search, replacement, reference, reference_console);
    }
    ASSERT_EQ(fast.view(), reference.view())
        << "kind " << kind << " search '" << search << "' replacement '" << replacement
        << "' text '" << text << "'";
    ASSERT_EQ(fast_console.bytes(), reference_console.bytes())
        << "kind " << kind << " search '" << search << "' text '" << text << "'";
  }
}

TEST(RuleEngine, ReachesTheLimitsLikeTheReference) {
  // 128 words A: the 51st removal ends pass 1 with the warning.
  std::string words;
  // One A and 127 times " A" make 1 + 254 = 255 bytes.
  for (int i = 0; i < 128; ++i) words += i == 0 ? "A" : " A";
  DescriptionField field = MakeField(words);
  CapturedConsole console;
  WorkingText(field).RemoveWord("A", console);
  // 128 - 51 = 77 words are left, with 76 blanks between them: 77 * 2 - 1 = 153 bytes.
  EXPECT_EQ(Clip(field.view()).size(), 77u * 2 - 1);
  // The warning carries the whole field as it stands after the last removal, trailing blanks
  // included, so the expected text is built after the call.
  EXPECT_EQ(console.bytes(), Join("Too Many Iterations - Remove A,", field.view(), "\r\n"));

  DescriptionField grown = MakeField("A");
  // Without this the first warning would still stand in front of the second.
  console.Clear();
  WorkingText(grown).ReplaceText("A", "AB", console);
  // Each replacement puts one B right behind the only A: A, AB, ABB and so on. The count stops at
  // 101 replacements, which leaves 102 bytes.
  EXPECT_EQ(Clip(grown.view()), "A" + std::string(101, 'B'));
  EXPECT_EQ(console.bytes(), Join("Too Many Iterations - Replace A,AB,", grown.view(), "\r\n"));
}

}  // namespace
}  // namespace brevor
