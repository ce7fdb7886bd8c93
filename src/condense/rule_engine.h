// The rewrite procedures and the rule table, made fast for the per-line path.
//
// `RewriteText` keeps the description field together with its upper-cased copy and clipped
// length, so a search needs no haystack to be built; a change rebuilds them once. The
// procedures behave exactly as RemoveWord, ReplaceWord and ReplaceText, warnings included.
#ifndef BREVOR_CONDENSE_RULE_ENGINE_H_
#define BREVOR_CONDENSE_RULE_ENGINE_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "condense/rewrite.h"
#include "run/console.h"

namespace brevor {

class RewriteText {
 public:
  static constexpr std::size_t kSize = DescriptionField::kCapacity;

  explicit RewriteText(DescriptionField& field) : field_(field) { Refresh(); }

  /// Each returns true when the field changed.
  bool RemoveWord(std::string_view word, Console& console);
  bool ReplaceWord(std::string_view word, std::string_view replacement, Console& console);
  bool ReplaceText(std::string_view text, std::string_view replacement, Console& console);

  std::string_view upper() const { return {upper_.data(), clipped_}; }

 private:
  // 1-based position of the first whole-word `word` followed by `end` (or the field's end) in
  // the field seen with one blank before it, or 0.
  std::size_t FindWord(std::string_view word, char end) const;
  // 1-based position of `text` in the clipped field, or 0.
  std::size_t FindText(std::string_view text) const;
  // The field becomes everything before 0-based `at`, the replacement, and everything from
  // at + skip, moved to the left end.
  void Cut(std::size_t at, std::string_view replacement, std::size_t skip);
  void Refresh();
  bool WordPasses(std::string_view word, std::string_view replacement, bool replacing,
                  Console& console);

  DescriptionField& field_;
  std::array<char, kSize> upper_;
  std::size_t clipped_ = 0;
};

/// Applies every rule of CondenseRules, in order, to a field that is not blank.
void ApplyCondenseRules(DescriptionField& line, Console& console);

}  // namespace brevor

#endif  // BREVOR_CONDENSE_RULE_ENGINE_H_
