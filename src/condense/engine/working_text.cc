#include "condense/engine/working_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "condense/rules/condense_rules.h"
#include "condense/rules/iteration_limits.h"
#include "text/field/byte_scan.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// Texts up to this long are cut with blocks of fixed size; the field leaves room for two.
constexpr std::size_t kShort = 64;
static_assert(2 * kShort <= WorkingText::kSize);
static_assert(kReplacementBlock <= kShort);  // a block copied whole stays inside the tail

}  // namespace

WorkingText::WorkingText(DescriptionField& field)
    : field_(field), clipped_(Len(Clip(field.view()))) {}

const std::array<char, WorkingText::kSize>& WorkingText::Upper() const {
  if (upper_made_) return upper_;
  const char* text = field_.data();
  std::size_t i = 0;
  for (; i + 8 <= clipped_; i += 8) StoreEight(upper_.data() + i, UpperEight(LoadEight(text + i)));
  for (; i < clipped_; ++i) upper_[i] = UpperByte(text[i]);
  // Beyond the clipped length the copy is blank, like the field.
  std::memset(upper_.data() + clipped_, ' ', kSize - clipped_);
  upper_made_ = true;
  return upper_;
}

std::size_t WorkingText::FindWord(std::string_view word, char end, std::size_t from) const {
  const std::size_t n = word.size();
  if (rule_ != kNoRule && index_ != nullptr) {
    const std::size_t form = 2 * rule_ + (end == '.' ? 1 : 0);
    const std::size_t found = index_->FindEnd(form, from + n);
    if (found != SearchIndex::kCannotTell) {
      return found == SearchIndex::kAbsent ? 0 : found - n + 1;
    }
  }
  // Past the clipped length there are only blanks, so a word that ends in something else
  // cannot reach beyond it.
  const std::array<char, kSize>& upper = Upper();
  const std::string_view hay(upper.data(), word.back() == ' ' ? kSize : clipped_);
  for (std::size_t at = hay.find(word, from); at != std::string_view::npos;
       at = hay.find(word, at + 1)) {
    const bool before = at == 0 || upper[at - 1] == ' ';
    const bool after = at + n == kSize || upper[at + n] == end;
    if (before && after) return at + 1;
  }
  return 0;
}

std::size_t WorkingText::FindText(std::string_view text, std::size_t from) const {
  if (rule_ != kNoRule && index_ != nullptr) {
    const std::size_t n = text.size();
    const std::size_t found = index_->FindEnd(2 * rule_, from + n - 1);
    if (found != SearchIndex::kCannotTell) {
      // The blank seen after the text is not searched.
      return found == SearchIndex::kAbsent || found >= clipped_ ? 0 : found - n + 2;
    }
  }
  const std::size_t at = std::string_view(Upper().data(), clipped_).find(text, from);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t WorkingText::Cut(std::size_t at, std::string_view replacement, std::size_t skip,
                             std::size_t reach) {
  const std::size_t kept = std::min(replacement.size(), kSize);
  const std::size_t tail_from = std::min(at + skip, clipped_);
  const bool tail = tail_from < clipped_ && at + kept + clipped_ - tail_from <= kSize;
  if (upper_made_) {
    // Upper-casing goes byte by byte, so the copy takes the same cut as the field.
    std::array<char, kSize> replacement_upper{};  // (only the first `kept` are read)
    for (std::size_t i = 0; i < kept; ++i) replacement_upper[i] = UpperByte(replacement[i]);
    CutBytes(upper_.data(), at, replacement_upper.data(), kept, skip);
  }
  const char* block = rule_ != kNoRule ? CondenseReplacementBlocks[rule_].data() : nullptr;
  const std::size_t first = CutBytes(field_.data(), at, replacement.data(), kept, skip, block);
  clipped_ = cut_clipped_;
  if (index_ != nullptr) {
    // Dropped leading blanks move everything; otherwise the text before the cut stands. The
    // text after the cut, when something of it is left, only moved left.
    TextChange change{first != 0 ? 0 : at, kSize, 0};
    if (tail && at + kept >= first && tail_from >= at + kept - first) {
      change.same_from = at + kept - first;
      change.shift = tail_from - change.same_from;
    }
    index_->Changed(text(), change);
  }
  // Nothing ending before the cut changed, and nothing there matched before it.
  return at > reach + first ? at - reach - first : 0;
}

std::size_t WorkingText::CutBytes(char* bytes, std::size_t at, const char* replacement,
                                  std::size_t kept, std::size_t skip, const char* block) {
  // Beyond the clipped length there are only blanks, so only the bytes before it move.
  const std::size_t tail_from = std::min(at + skip, clipped_);
  const std::size_t tail = clipped_ - tail_from;
  const std::size_t size = at + kept + tail;
  std::size_t first = 0;
  std::size_t length = 0;
  if (clipped_ <= kShort && size <= kShort) {
    // A short text, as every slice of a listing is: the tail moves as one block of fixed
    // size, whose end brings blanks from beyond the text along to fill what the cut frees.
    std::array<char, kShort> moved;
    std::memcpy(moved.data(), bytes + tail_from, kShort);
    if (block != nullptr) {
      std::memcpy(bytes + at, block, kReplacementBlock);  // the tail then covers what is extra
    } else {
      std::copy_n(replacement, kept, bytes + at);
    }
    std::memcpy(bytes + at + kept, moved.data(), kShort);
    length = size;
    if (bytes[0] == ' ') {  // only at the start, or before the first change
      while (first < size && bytes[first] == ' ') ++first;
      length = size - first;
      std::memmove(bytes, bytes + first, length);
      std::memset(bytes + length, ' ', first);
    }
  } else if (size <= kSize) {
    // Rewritten in place: the tail moves to follow the replacement, then everything moves
    // left past any leading blanks.
    std::memmove(bytes + at + kept, bytes + tail_from, tail);
    std::copy_n(replacement, kept, bytes + at);
    while (first < size && bytes[first] == ' ') ++first;
    length = size - first;
    if (first != 0) std::memmove(bytes, bytes + first, length);
    const std::size_t dirty = std::max(size, clipped_);
    std::memset(bytes + length, ' ', dirty - length);
  } else {
    // A replacement that grows the text past the field: built aside, since the leading
    // blanks go before the cut at the field's end.
    std::array<char, 2 * kSize> joined;
    std::memcpy(joined.data(), bytes, at);
    std::copy_n(replacement, kept, joined.data() + at);
    std::memcpy(joined.data() + at + kept, bytes + tail_from, tail);
    while (first < size && joined[first] == ' ') ++first;
    length = std::min(size - first, kSize);
    std::memcpy(bytes, joined.data() + first, length);
    std::memset(bytes + length, ' ', kSize - length);
  }
  while (length > 0 && bytes[length - 1] == ' ') --length;
  cut_clipped_ = length;
  return first;
}

bool WorkingText::WordPasses(std::string_view word, std::string_view replacement, bool replacing,
                             Console& console) {
  // The quick test's searches stand for the first search of each pass while nothing has
  // changed since: the second pass only when the first found nothing.
  const std::size_t blank_hit = FindWord(word, ' ');
  const std::size_t period_hit = blank_hit == 0 ? FindWord(word, '.') : 0;
  if (blank_hit == 0 && period_hit == 0) return false;
  std::size_t previous = 0;  // kept from the first pass into the second
  for (const char end : {' ', '.'}) {
    std::size_t changes = 0;
    bool first = true;
    std::size_t from = 0;  // no whole word stands before this offset
    while (true) {
      std::size_t p;
      if (first && end == ' ') {
        p = blank_hit;
      } else if (first && blank_hit == 0) {
        p = period_hit;
      } else {
        p = FindWord(word, end, from);
      }
      first = false;
      if (replacing) {
        if (p == previous) break;
        previous = p;
      }
      if (p == 0) break;
      // A word found after the cut must reach its end delimiter past the cut's start.
      from = Cut(p - 1, replacement, word.size() + 1, word.size());
      if (++changes > kWordPassLimit) {
        if (replacing) {
          TypeReplaceWarning(console, word, replacement, field_.view());
        } else {
          TypeRemoveWarning(console, word, field_.view());
        }
        break;
      }
    }
  }
  return true;
}

bool WorkingText::RemoveWord(std::string_view word, Console& console, std::size_t rule) {
  rule_ = rule;
  return WordPasses(word, "", /*replacing=*/false, console);
}

bool WorkingText::ReplaceWord(std::string_view word, std::string_view replacement, Console& console,
                              std::size_t rule) {
  rule_ = rule;
  return WordPasses(word, replacement, /*replacing=*/true, console);
}

bool WorkingText::ReplaceText(std::string_view text, std::string_view replacement, Console& console,
                              std::size_t rule) {
  rule_ = rule;
  std::size_t p = FindText(text, 0);
  if (p == 0) return false;
  std::size_t changes = 0;
  while (p != 0) {
    // A text found after the cut must end past the cut's start.
    const std::size_t from = Cut(p - 1, replacement, text.size(), text.size() - 1);
    if (++changes > kTextLimit) {
      TypeReplaceWarning(console, text, replacement, field_.view());
      break;
    }
    p = FindText(text, from);
  }
  return true;
}

}  // namespace brevor
