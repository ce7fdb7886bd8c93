// The rewrite procedures made fast for the per-line path.
//
// `WorkingText` keeps the description field together with its clipped length and, once a
// search by bytes needs it, its upper-cased copy, so no search needs a haystack built; a change
// cuts both alike. Its procedures behave exactly as the straightforward RemoveWord, ReplaceWord
// and ReplaceText, warnings included, and carry their names for that reason.
#ifndef BREVOR_CONDENSE_ENGINE_WORKING_TEXT_H_
#define BREVOR_CONDENSE_ENGINE_WORKING_TEXT_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "condense/slice/description_field.h"
#include "text/console/console.h"

namespace brevor {

/// What one change did to the text, for whoever keeps something per offset of it.
struct TextChange {
  std::size_t from;       // the text before this offset stands as it stood
  std::size_t same_from;  // from here on the text is the old one from same_from + shift on
  std::size_t shift;      // (same_from is kSize when no such part is left)
};

/// Something kept per offset of the text that tells where the rules' search texts end: told of
/// every change, asked in place of a search by bytes.
class SearchIndex {
 public:
  static constexpr std::size_t kCannotTell = static_cast<std::size_t>(-1);
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-2);

  virtual ~SearchIndex() = default;
  virtual void Changed(std::string_view text, const TextChange& change) = 0;
  /// The offset where search form `form` (of the automaton's numbering) first ends at or
  /// after `min_end` in the text seen with a blank after it, kAbsent, or kCannotTell.
  virtual std::size_t FindEnd(std::size_t form, std::size_t min_end) const = 0;
};

class WorkingText {
 public:
  static constexpr std::size_t kSize = DescriptionField::kCapacity;

  explicit WorkingText(DescriptionField& field);
  /// The length of the text without its trailing blanks, when the caller knows it already.
  struct Length {
    std::size_t value;
  };
  WorkingText(DescriptionField& field, Length length) : field_(field), clipped_(length.value) {}

  static constexpr std::size_t kNoRule = static_cast<std::size_t>(-1);

  /// Each returns true when the field changed. `rule`: the rule of CondenseRules the call
  /// applies, whose search texts the index may then find by position.
  bool RemoveWord(std::string_view word, Console& console, std::size_t rule = kNoRule);
  bool ReplaceWord(std::string_view word, std::string_view replacement, Console& console,
                   std::size_t rule = kNoRule);
  bool ReplaceText(std::string_view text, std::string_view replacement, Console& console,
                   std::size_t rule = kNoRule);

  /// The text without its trailing blanks, in its own case.
  std::string_view text() const { return {field_.data(), clipped_}; }
  void set_index(SearchIndex* index) { index_ = index; }

 private:
  // 1-based position of the first whole-word `word` followed by `end` (or the field's end) in
  // the field seen with one blank before it, or 0.
  std::size_t FindWord(std::string_view word, char end, std::size_t from = 0) const;
  // 1-based position of `text` in the clipped field, or 0.
  std::size_t FindText(std::string_view text, std::size_t from) const;
  // The field becomes everything before 0-based `at`, the replacement, and everything from
  // at + skip, moved to the left end.
  // Returns the offset in the new text before which no match of a search text `reach` + 1
  // bytes long (a word and its end delimiter, or a text) can stand.
  std::size_t Cut(std::size_t at, std::string_view replacement, std::size_t skip,
                  std::size_t reach);
  // The cut on one of the two copies; returns how many leading blanks it dropped.
  // `block`: the replacement at the start of a ReplacementBlock, or null.
  std::size_t CutBytes(char* bytes, std::size_t at, const char* replacement, std::size_t kept,
                       std::size_t skip, const char* block = nullptr);
  // The upper-cased copy, made on first use (an index that finds search texts by position
  // needs none); from then on every cut keeps it up to date.
  const std::array<char, kSize>& Upper() const;
  bool WordPasses(std::string_view word, std::string_view replacement, bool replacing,
                  Console& console);

  DescriptionField& field_;
  mutable std::array<char, kSize> upper_;
  mutable bool upper_made_ = false;
  std::size_t clipped_ = 0;
  std::size_t cut_clipped_ = 0;  // the clipped length after CutBytes
  SearchIndex* index_ = nullptr;
  std::size_t rule_ = kNoRule;  // of the call in progress
};

}  // namespace brevor

#endif  // BREVOR_CONDENSE_ENGINE_WORKING_TEXT_H_
