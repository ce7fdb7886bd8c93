#include "condense/rule_engine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "condense/rule_automaton.h"
#include "condense/rules.h"
#include "text/text_ops.h"

namespace brevor {
namespace {

constexpr std::size_t kPassLimit = 50;
constexpr std::size_t kTextLimit = 100;
// Texts up to this long are cut with blocks of fixed size; the field leaves room for two.
constexpr std::size_t kShort = 64;
static_assert(2 * kShort <= RewriteText::kSize);

void WarnRemove(Console& console, std::string_view word, const DescriptionField& desc) {
  TypeText(console, Join("Too Many Iterations - Remove ", word, ",", desc.view(), "\r\n"));
}

void WarnReplace(Console& console, std::string_view text, std::string_view replacement,
                 const DescriptionField& desc) {
  TypeText(console, Join("Too Many Iterations - Replace ", text, ",", replacement, ",", desc.view(),
                         "\r\n"));
}

char UpperByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

}  // namespace

// Eight bytes upper-cased at once: a byte from "a" to "z" loses its 0x20 bit.
std::uint64_t UpperEight(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  const std::uint64_t low = x & (0x7F * kOnes);
  const std::uint64_t from_a = low + (0x80 - 'a') * kOnes;      // top bit: at least "a"
  const std::uint64_t past_z = low + (0x80 - 'z' - 1) * kOnes;  // top bit: beyond "z"
  const std::uint64_t letters = from_a & ~past_z & ~x & (0x80 * kOnes);
  return x ^ (letters >> 2);
}

RewriteText::RewriteText(DescriptionField& field, std::size_t extent)
    : field_(field), clipped_(Len(Clip(std::string_view(field.data(), extent)))) {}

const std::array<char, RewriteText::kSize>& RewriteText::Upper() const {
  if (upper_made_) return upper_;
  const char* text = field_.data();
  std::size_t i = 0;
  for (; i + 8 <= clipped_; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text + i, 8);
    x = UpperEight(x);
    std::memcpy(upper_.data() + i, &x, 8);
  }
  for (; i < clipped_; ++i) upper_[i] = UpperByte(text[i]);
  // Beyond the clipped length the copy is blank, like the field.
  std::memset(upper_.data() + clipped_, ' ', kSize - clipped_);
  upper_made_ = true;
  return upper_;
}

std::size_t RewriteText::FindWord(std::string_view word, char end, std::size_t from) const {
  const std::size_t n = word.size();
  if (rule_ != kNoRule && listener_ != nullptr) {
    const std::size_t form = 2 * rule_ + (end == '.' ? 1 : 0);
    const std::size_t found = listener_->FindEnd(form, from + n);
    if (found != ChangeListener::kCannotTell) {
      return found == ChangeListener::kAbsent ? 0 : found - n + 1;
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

std::size_t RewriteText::FindText(std::string_view text, std::size_t from) const {
  if (rule_ != kNoRule && listener_ != nullptr) {
    const std::size_t n = text.size();
    const std::size_t found = listener_->FindEnd(2 * rule_, from + n - 1);
    if (found != ChangeListener::kCannotTell) {
      // The blank seen after the text is not searched.
      return found == ChangeListener::kAbsent || found >= clipped_ ? 0 : found - n + 2;
    }
  }
  const std::size_t at = std::string_view(Upper().data(), clipped_).find(text, from);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t RewriteText::Cut(std::size_t at, std::string_view replacement, std::size_t skip,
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
  const std::size_t first = CutBytes(field_.data(), at, replacement.data(), kept, skip);
  clipped_ = cut_clipped_;
  if (listener_ != nullptr) {
    // Dropped leading blanks move everything; otherwise the text before the cut stands. The
    // text after the cut, when something of it is left, only moved left.
    TextChange change{first != 0 ? 0 : at, kSize, 0};
    if (tail && at + kept >= first && tail_from >= at + kept - first) {
      change.same_from = at + kept - first;
      change.shift = tail_from - change.same_from;
    }
    listener_->Changed(text(), change);
  }
  // Nothing ending before the cut changed, and nothing there matched before it.
  return at > reach + first ? at - reach - first : 0;
}

std::size_t RewriteText::CutBytes(char* bytes, std::size_t at, const char* replacement,
                                  std::size_t kept, std::size_t skip) {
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
    std::copy_n(replacement, kept, bytes + at);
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

bool RewriteText::WordPasses(std::string_view word, std::string_view replacement, bool replacing,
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
      if (++changes > kPassLimit) {
        if (replacing) {
          WarnReplace(console, word, replacement, field_);
        } else {
          WarnRemove(console, word, field_);
        }
        break;
      }
    }
  }
  return true;
}

bool RewriteText::RemoveWord(std::string_view word, Console& console, std::size_t rule) {
  rule_ = rule;
  return WordPasses(word, "", /*replacing=*/false, console);
}

bool RewriteText::ReplaceWord(std::string_view word, std::string_view replacement, Console& console,
                              std::size_t rule) {
  rule_ = rule;
  return WordPasses(word, replacement, /*replacing=*/true, console);
}

bool RewriteText::ReplaceText(std::string_view text, std::string_view replacement, Console& console,
                              std::size_t rule) {
  rule_ = rule;
  std::size_t p = FindText(text, 0);
  if (p == 0) return false;
  std::size_t changes = 0;
  while (p != 0) {
    // A text found after the cut must end past the cut's start.
    const std::size_t from = Cut(p - 1, replacement, text.size(), text.size() - 1);
    if (++changes > kTextLimit) {
      WarnReplace(console, text, replacement, field_);
      break;
    }
    p = FindText(text, from);
  }
  return true;
}

namespace {

// The rules still to try on one line: those the automaton found in the text, after the one
// that had the last turn. A change only adds rules (a stale one costs a search), and never
// one that has had its turn.
class Candidates final : public ChangeListener {
 public:
  explicit Candidates(std::string_view text) : automaton_(RuleAutomaton::Get()) {
    Changed(text, TextChange{0, RewriteText::kSize, 0});
  }

  void Changed(std::string_view text, const TextChange& change) override {
    const std::size_t size = text.size();
    std::size_t from = std::min(change.from, size);
    std::size_t same_from = change.same_from;
    const std::uint64_t old_ends = ends_;
    // Offsets 0 to size (the blank after the text included) must fit one word of ends_.
    const bool was_positional = positional_;
    positional_ = size < 64;
    if (positional_ && !was_positional) {
      from = 0;  // what ends_ held is of no use
      same_from = RewriteText::kSize;
    }
    if (positional_) ends_ &= from == 0 ? 0 : ~std::uint64_t{0} >> (64 - from);
    RuleAutomaton::State state = from == 0 ? automaton_.start() : states_[from - 1];
    for (std::size_t i = from; i < size; ++i) {
      state = automaton_.Step(state, text[i]);
      if (i >= same_from && state == states_[i + change.shift]) {
        // The rest reads as before from the same state: its rules are found already, and
        // only its states and ends move (the blank after the text with them).
        std::memmove(&states_[i], &states_[i + change.shift],
                     (size - i + 1) * sizeof(RuleAutomaton::State));
        if (positional_) ends_ |= old_ends >> change.shift & ~std::uint64_t{0} << i;
        return;
      }
      Reached(i, state);
    }
    // The blank after the text: padding, or the field's end standing for a delimiter.
    Reached(size, automaton_.Step(state, ' '));
  }

  std::size_t FindEnd(std::size_t form, std::size_t min_end) const override {
    if (!positional_) return kCannotTell;
    if (min_end >= 64) return kAbsent;
    for (std::uint64_t ends = ends_ & ~std::uint64_t{0} << min_end; ends != 0; ends &= ends - 1) {
      const auto at = static_cast<std::size_t>(std::countr_zero(ends));
      if (automaton_.CompletesForm(states_[at], form)) return at;
    }
    return kAbsent;
  }

  /// The next rule to try, or kCondenseRuleCount.
  std::size_t Next() {
    for (std::size_t w = 0; w < kRuleMaskWords; ++w) {
      const std::uint64_t mask = found_[w] & pending_[w];
      if (mask != 0) {
        const std::size_t r = w * 64 + static_cast<std::size_t>(std::countr_zero(mask));
        for (std::size_t done = 0; done < w; ++done) pending_[done] = 0;
        pending_[w] = r % 64 == 63 ? 0 : ~std::uint64_t{0} << (r % 64 + 1);
        return r;
      }
    }
    return kCondenseRuleCount;
  }

 private:
  void Reached(std::size_t at, RuleAutomaton::State state) {
    states_[at] = state;
    if (!automaton_.Completes(state)) return;
    const RuleMask& rules = automaton_.Completed(state);
    for (std::size_t w = 0; w < kRuleMaskWords; ++w) found_[w] |= rules[w];
    if (positional_) ends_ |= std::uint64_t{1} << at;
  }

  const RuleAutomaton& automaton_;
  // The state after each offset of the text, and after the blank seen after it.
  std::array<RuleAutomaton::State, RewriteText::kSize + 1> states_;
  bool positional_ = true;  // ends_ holds every offset where a search form ends
  std::uint64_t ends_ = 0;
  RuleMask found_{};
  RuleMask pending_ = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
};

bool Apply(std::size_t index, RewriteText& text, Console& console) {
  const CondenseRule& rule = CondenseRules[index];
  switch (rule.kind) {
    case RuleKind::RemoveWord:
      return text.RemoveWord(rule.search, console, index);
    case RuleKind::ReplaceWord:
      return text.ReplaceWord(rule.search, rule.replacement, console, index);
    case RuleKind::ReplaceText:
      return text.ReplaceText(rule.search, rule.replacement, console, index);
  }
  return false;
}

}  // namespace

std::size_t ApplyCondenseRules(DescriptionField& line, std::size_t extent, Console& console) {
  RewriteText text(line, extent);
  Candidates candidates(text.text());
  text.set_listener(&candidates);
  for (std::size_t r = candidates.Next(); r < kCondenseRuleCount; r = candidates.Next()) {
    Apply(r, text, console);
  }
  return text.text().size();
}

}  // namespace brevor
