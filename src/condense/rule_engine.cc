#include "condense/rule_engine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "condense/rules.h"
#include "text/text_ops.h"

namespace brevor {
namespace {

constexpr std::size_t kPassLimit = 50;
constexpr std::size_t kTextLimit = 100;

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

void RewriteText::Refresh(std::size_t old_clipped) {
  const std::size_t clipped = Len(Clip(std::string_view(field_.data(), old_clipped)));
  const char* text = field_.data();
  std::size_t i = 0;
  for (; i + 8 <= clipped; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text + i, 8);
    x = UpperEight(x);
    std::memcpy(upper_.data() + i, &x, 8);
  }
  for (; i < clipped; ++i) upper_[i] = UpperByte(text[i]);
  // Beyond the clipped length the copy is blank, like the field.
  if (old_clipped > clipped) std::memset(upper_.data() + clipped, ' ', old_clipped - clipped);
  clipped_ = clipped;
}

std::size_t RewriteText::FindWord(std::string_view word, char end, std::size_t from) const {
  const std::size_t n = word.size();
  // Past the clipped length there are only blanks, so a word that ends in something else
  // cannot reach beyond it.
  const std::string_view hay(upper_.data(), word.back() == ' ' ? kSize : clipped_);
  for (std::size_t at = hay.find(word, from); at != std::string_view::npos;
       at = hay.find(word, at + 1)) {
    const bool before = at == 0 || upper_[at - 1] == ' ';
    const bool after = at + n == kSize || upper_[at + n] == end;
    if (before && after) return at + 1;
  }
  return 0;
}

std::size_t RewriteText::FindText(std::string_view text, std::size_t from) const {
  const std::size_t at = upper().find(text, from);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t RewriteText::Cut(std::size_t at, std::string_view replacement, std::size_t skip,
                             std::size_t reach) {
  const std::size_t kept = std::min(replacement.size(), kSize);
  std::array<char, kSize> replacement_upper;
  for (std::size_t i = 0; i < kept; ++i) replacement_upper[i] = UpperByte(replacement[i]);
  // Upper-casing goes byte by byte, so the copy takes the same cut as the field.
  const std::size_t first = CutBytes(field_.data(), at, replacement.data(), kept, skip);
  CutBytes(upper_.data(), at, replacement_upper.data(), kept, skip);
  clipped_ = cut_clipped_;
  if (listener_ != nullptr) {
    // Where the replacement now stands, with one character either side.
    const std::size_t start = at > first ? at - first : 0;
    const std::size_t end = at + kept > first ? at + kept - first : 0;
    listener_->Changed(upper(), start > 0 ? start - 1 : 0, std::min(end + 1, clipped_));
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
  if (size <= kSize) {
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

bool RewriteText::RemoveWord(std::string_view word, Console& console) {
  return WordPasses(word, "", /*replacing=*/false, console);
}

bool RewriteText::ReplaceWord(std::string_view word, std::string_view replacement,
                              Console& console) {
  return WordPasses(word, replacement, /*replacing=*/true, console);
}

bool RewriteText::ReplaceText(std::string_view text, std::string_view replacement,
                              Console& console) {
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

// A rule can only change a text that holds every pair of adjacent characters of its search
// text (for a whole word, with the blank before it). Each rule is keyed by its two rarest
// pairs, so one look at the pairs of a line tells which few rules are worth trying; the set of
// all pairs the line holds then rules out most of those before any search.
constexpr std::size_t kWords = (kCondenseRuleCount + 63) / 64;
using RuleMask = std::array<std::uint64_t, kWords>;

// Two adjacent bytes as one number.
std::size_t Pair(char a, char b) {
  return static_cast<std::size_t>(static_cast<unsigned char>(a)) << 8 |
         static_cast<unsigned char>(b);
}

int Commonness(char c) {
  if (c == ' ') return 12;
  if (std::strchr("ETAOINSRHL", c) != nullptr) return 6;
  if (c >= 'A' && c <= 'Z') return 3;
  return 1;
}

// Which pairs a text holds, folded into a small set: a false "present" only costs a search.
class PairSet {
 public:
  static std::uint32_t Fold(std::size_t pair) {
    return static_cast<std::uint32_t>((pair ^ pair >> 6) % kBits);
  }
  void Clear() { bits_.fill(0); }
  void Add(std::size_t pair) { bits_[Fold(pair) / 64] |= std::uint64_t{1} << (Fold(pair) % 64); }
  bool Has(std::uint32_t folded) const { return (bits_[folded / 64] >> (folded % 64) & 1) != 0; }

 private:
  static constexpr std::size_t kBits = 512;
  std::array<std::uint64_t, kBits / 64> bits_{};
};

class RuleIndex {
 public:
  RuleIndex() {
    slot_.fill(0);
    entries_.push_back({});  // slot 0: no rule
    for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
      const CondenseRule& rule = CondenseRules[r];
      // A whole word always has a blank before it, added or its own.
      const std::string keyed =
          rule.kind == RuleKind::ReplaceText ? std::string(rule.search) : Join(" ", rule.search);
      // Keyed by its two rarest pairs (the same one twice for a search of two characters).
      std::array<std::size_t, 2> best = {0, 0};
      std::array<int, 2> best_score = {1 << 30, 1 << 30};
      for (std::size_t i = 0; i + 1 < keyed.size(); ++i) {
        const int score = Commonness(keyed[i]) + Commonness(keyed[i + 1]);
        if (score < best_score[0]) {
          best[1] = best[0];
          best_score[1] = best_score[0];
          best[0] = i;
          best_score[0] = score;
        } else if (score < best_score[1]) {
          best[1] = i;
          best_score[1] = score;
        }
        pairs_[r].folded[pairs_[r].count++] = PairSet::Fold(Pair(keyed[i], keyed[i + 1]));
      }
      if (best_score[1] == 1 << 30) best[1] = best[0];
      for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t pair = Pair(keyed[best[k]], keyed[best[k] + 1]);
        if (slot_[pair] == 0) {
          slot_[pair] = static_cast<std::uint8_t>(entries_.size());
          entries_.push_back({});
        }
        entries_[slot_[pair]][k][r / 64] |= std::uint64_t{1} << (r % 64);
      }
    }
  }

  /// Adds the rules keyed by the pairs of upper[from, to), and those pairs to `pairs`.
  void Scan(std::string_view upper, std::size_t from, std::size_t to,
            std::array<RuleMask, 2>& keyed, PairSet& pairs) const {
    if (from >= to) return;
    char previous = from == 0 ? ' ' : upper[from - 1];  // words see a blank before the field
    for (std::size_t i = from; i < to; ++i) {
      const std::size_t pair = Pair(previous, upper[i]);
      previous = upper[i];
      pairs.Add(pair);
      // No branch: slot 0 holds no rule, and a guess per character would often miss.
      const std::array<RuleMask, 2>& entry = entries_[slot_[pair]];
      for (std::size_t w = 0; w < kWords; ++w) {
        keyed[0][w] |= entry[0][w];
        keyed[1][w] |= entry[1][w];
      }
    }
  }

  /// False when the text lacks a pair the rule's search text holds.
  bool MayMatch(std::size_t rule, const PairSet& pairs) const {
    const Pairs& p = pairs_[rule];
    for (std::size_t i = 0; i < p.count; ++i) {
      if (!pairs.Has(p.folded[i])) return false;
    }
    return true;
  }

 private:
  struct Pairs {
    std::array<std::uint32_t, 32> folded;
    std::size_t count = 0;
  };
  std::array<std::uint8_t, 1 << 16> slot_;  // per pair: its entry, 0 for none
  // Per slot, the rules it is the first and the second key of.
  std::vector<std::array<RuleMask, 2>> entries_;
  std::array<Pairs, kCondenseRuleCount> pairs_;
};

const RuleIndex& Index() {
  static const RuleIndex index;
  return index;
}

// The rules still to try on one line. Changes only add candidates (a stale one costs a
// search), and never one that has had its turn.
class Candidates final : public ChangeListener {
 public:
  Candidates(const RuleIndex& index, std::string_view upper) : index_(index) {
    pairs_.Clear();
    index_.Scan(upper, 0, upper.size(), keyed_, pairs_);
  }

  /// The next rule to try, or kCondenseRuleCount.
  std::size_t Next() {
    for (std::size_t w = 0; w < kWords; ++w) {
      const std::uint64_t mask = keyed_[0][w] & keyed_[1][w] & pending_[w];
      if (mask != 0) {
        const std::size_t r = w * 64 + static_cast<std::size_t>(std::countr_zero(mask));
        for (std::size_t done = 0; done < w; ++done) pending_[done] = 0;
        pending_[w] = r % 64 == 63 ? 0 : ~std::uint64_t{0} << (r % 64 + 1);
        return r;
      }
    }
    return kCondenseRuleCount;
  }

  bool MayMatch(std::size_t rule) const { return index_.MayMatch(rule, pairs_); }

  void Changed(std::string_view upper, std::size_t from, std::size_t to) override {
    index_.Scan(upper, 0, std::min<std::size_t>(1, upper.size()), keyed_, pairs_);
    index_.Scan(upper, from, to, keyed_, pairs_);
  }

 private:
  const RuleIndex& index_;
  std::array<RuleMask, 2> keyed_{};  // rules whose first / second key pair the text holds
  RuleMask pending_ = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
  PairSet pairs_;
};

bool Apply(const CondenseRule& rule, RewriteText& text, Console& console) {
  switch (rule.kind) {
    case RuleKind::RemoveWord:
      return text.RemoveWord(rule.search, console);
    case RuleKind::ReplaceWord:
      return text.ReplaceWord(rule.search, rule.replacement, console);
    case RuleKind::ReplaceText:
      return text.ReplaceText(rule.search, rule.replacement, console);
  }
  return false;
}

}  // namespace

void ApplyCondenseRules(DescriptionField& line, std::size_t extent, Console& console) {
  RewriteText text(line, extent);
  Candidates candidates(Index(), text.upper());
  text.set_listener(&candidates);
  for (std::size_t r = candidates.Next(); r < kCondenseRuleCount; r = candidates.Next()) {
    if (candidates.MayMatch(r)) Apply(CondenseRules[r], text, console);
  }
}

}  // namespace brevor
