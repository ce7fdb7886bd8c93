#include "condense/rules/condense_rules.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

namespace brevor {
namespace {

TEST(CondenseRulesTable, HoldsEachKindInTheRightNumber) {
  std::size_t remove = 0, replace_word = 0, replace_text = 0;
  for (const CondenseRule& rule : CondenseRules) {
    switch (rule.kind) {
      case RuleKind::RemoveWord:
        ++remove;
        break;
      case RuleKind::ReplaceWord:
        ++replace_word;
        break;
      case RuleKind::ReplaceText:
        ++replace_text;
        break;
    }
  }
  EXPECT_EQ(CondenseRules.size(), 142u);
  EXPECT_EQ(remove, 37u);
  EXPECT_EQ(replace_word, 49u);
  EXPECT_EQ(replace_text, 56u);
}

// Only the description is upper-cased, so a lower-case letter in a search text would never
// match, and neither would a byte the clean-up turns into a blank.
TEST(CondenseRulesTable, SearchTextsCanMatchACleanedDescription) {
  for (std::size_t i = 0; i < CondenseRules.size(); ++i) {
    const CondenseRule& rule = CondenseRules[i];
    EXPECT_FALSE(rule.search.empty()) << "rule " << i + 1;
    for (const char c : rule.search) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE(byte >= 'a' && byte <= 'z') << "rule " << i + 1 << ": '" << rule.search << "'";
      EXPECT_TRUE(byte >= 0x20 && byte <= 0x7D) << "rule " << i + 1 << ": '" << rule.search << "'";
    }
    if (rule.kind == RuleKind::RemoveWord) {
      EXPECT_EQ(rule.replacement, "") << "rule " << i + 1;
    }
  }
}

// A word rule takes out the word and its delimiter, a text rule only the text. Every rule
// must take out more than it puts in, or a 50-byte slice could reach the iteration limits.
TEST(CondenseRulesTable, EveryRuleShortensTheText) {
  for (std::size_t i = 0; i < CondenseRules.size(); ++i) {
    const CondenseRule& rule = CondenseRules[i];
    const std::size_t removed = rule.search.size() + (rule.kind == RuleKind::ReplaceText ? 0 : 1);
    EXPECT_LT(rule.replacement.size(), removed) << "rule " << i + 1;
  }
}

std::set<std::size_t> Numbers(std::initializer_list<std::pair<std::size_t, std::size_t>> ranges) {
  std::set<std::size_t> out;
  for (const auto& [first, last] : ranges) {
    for (std::size_t n = first; n <= last; ++n) out.insert(n);
  }
  return out;
}

// Blanks at the ends decide whether a replacement joins the next word and whether a search
// text can match at the end of a description, and they are the easiest thing to lose.
TEST(CondenseRulesTable, BlanksAtTheEndsAreExactlyWhereTheyBelong) {
  const std::set<std::size_t> want_search_starts =
      Numbers({{88, 88}, {92, 92}, {98, 101}, {114, 114}});
  const std::set<std::size_t> want_search_ends =
      Numbers({{91, 91}, {93, 93}, {96, 97}, {101, 101}, {116, 125}});
  const std::set<std::size_t> want_replacement_ends =
      Numbers({{13, 14}, {21, 25}, {27, 36}, {83, 87}, {131, 140}});
  std::set<std::size_t> search_starts, search_ends, replacement_starts, replacement_ends;
  for (std::size_t i = 0; i < CondenseRules.size(); ++i) {
    const CondenseRule& rule = CondenseRules[i];
    if (rule.search.front() == ' ') search_starts.insert(i + 1);
    if (rule.search.back() == ' ') search_ends.insert(i + 1);
    if (!rule.replacement.empty() && rule.replacement.front() == ' ')
      replacement_starts.insert(i + 1);
    if (!rule.replacement.empty() && rule.replacement.back() == ' ') replacement_ends.insert(i + 1);
  }
  EXPECT_EQ(search_starts, want_search_starts);
  EXPECT_EQ(search_ends, want_search_ends);
  EXPECT_TRUE(replacement_starts.empty());
  EXPECT_EQ(replacement_ends, want_replacement_ends);
}

}  // namespace
}  // namespace brevor
