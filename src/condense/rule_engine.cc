#include "condense/rule_engine.h"

#include <algorithm>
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

void RewriteText::Refresh() {
  const char* text = field_.data();
  std::size_t clipped = kSize;
  while (clipped > 0 && text[clipped - 1] == ' ') --clipped;
  for (std::size_t i = 0; i < clipped; ++i) upper_[i] = UpperByte(text[i]);
  std::memset(upper_.data() + clipped, ' ', kSize - clipped);
  clipped_ = clipped;
}

std::size_t RewriteText::FindWord(std::string_view word, char end) const {
  const std::size_t n = word.size();
  // Past the clipped length there are only blanks, so a word that ends in something else
  // cannot reach beyond it.
  const std::string_view hay(upper_.data(), word.back() == ' ' ? kSize : clipped_);
  for (std::size_t at = hay.find(word); at != std::string_view::npos; at = hay.find(word, at + 1)) {
    const bool before = at == 0 || upper_[at - 1] == ' ';
    const bool after = at + n == kSize || upper_[at + n] == end;
    if (before && after) return at + 1;
  }
  return 0;
}

std::size_t RewriteText::FindText(std::string_view text) const {
  const std::size_t at = upper().find(text);
  return at == std::string_view::npos ? 0 : at + 1;
}

void RewriteText::Cut(std::size_t at, std::string_view replacement, std::size_t skip) {
  // Built aside first: the pieces are parts of the field being rewritten.
  std::array<char, 2 * kSize> joined;
  const std::size_t kept = std::min(replacement.size(), kSize);
  std::size_t size = 0;
  std::memcpy(joined.data(), field_.data(), at);
  size += at;
  std::copy_n(replacement.data(), kept, joined.data() + size);
  size += kept;
  if (at + skip < kSize) {
    std::memcpy(joined.data() + size, field_.data() + at + skip, kSize - at - skip);
    size += kSize - at - skip;
  }
  std::size_t first = 0;
  while (first < size && joined[first] == ' ') ++first;
  AssignPadded(field_, std::string_view(joined.data() + first, size - first));
  Refresh();
}

bool RewriteText::WordPasses(std::string_view word, std::string_view replacement, bool replacing,
                             Console& console) {
  if (FindWord(word, ' ') == 0 && FindWord(word, '.') == 0) return false;
  std::size_t previous = 0;  // kept from the first pass into the second
  for (const char end : {' ', '.'}) {
    std::size_t changes = 0;
    while (true) {
      const std::size_t p = FindWord(word, end);
      if (replacing) {
        if (p == previous) break;
        previous = p;
      }
      if (p == 0) break;
      Cut(p - 1, replacement, word.size() + 1);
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
  if (FindText(text) == 0) return false;
  std::size_t changes = 0;
  while (const std::size_t p = FindText(text)) {
    Cut(p - 1, replacement, text.size());
    if (++changes > kTextLimit) {
      WarnReplace(console, text, replacement, field_);
      break;
    }
  }
  return true;
}

namespace {

// A rule can only change a text that holds every pair of adjacent characters of its search
// text (for a whole word, with the blank before it). Each rule is keyed by its rarest pair,
// so one look at the pairs of a line tells which few rules are worth trying.
constexpr std::size_t kAlphabet = 95;  // blank to "}", and one code for everything else
constexpr std::size_t kWords = (kCondenseRuleCount + 63) / 64;
using RuleMask = std::array<std::uint64_t, kWords>;

std::size_t Code(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b <= 0x7D ? b - 0x20 : kAlphabet - 1;
}

int Commonness(char c) {
  if (c == ' ') return 12;
  if (std::strchr("ETAOINSRHL", c) != nullptr) return 6;
  if (c >= 'A' && c <= 'Z') return 3;
  return 1;
}

class RuleIndex {
 public:
  RuleIndex() {
    slot_.fill(0);
    masks_.push_back({});  // slot 0: no rule
    for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
      const CondenseRule& rule = CondenseRules[r];
      const std::string keyed =
          rule.kind == RuleKind::ReplaceText ? std::string(rule.search) : Join(" ", rule.search);
      std::size_t best = 0;
      int best_score = 1 << 30;
      for (std::size_t i = 0; i + 1 < keyed.size(); ++i) {
        const int score = Commonness(keyed[i]) + Commonness(keyed[i + 1]);
        if (score < best_score) {
          best_score = score;
          best = i;
        }
      }
      const std::size_t pair = Code(keyed[best]) * kAlphabet + Code(keyed[best + 1]);
      if (slot_[pair] == 0) {
        slot_[pair] = static_cast<std::uint8_t>(masks_.size());
        masks_.push_back({});
      }
      masks_[slot_[pair]][r / 64] |= std::uint64_t{1} << (r % 64);
    }
  }

  /// The rules worth trying on an upper-cased clipped text.
  RuleMask Candidates(std::string_view upper) const {
    RuleMask mask{};
    char previous = ' ';  // word rules see a blank before the field
    for (const char c : upper) {
      const RuleMask& m = masks_[slot_[Code(previous) * kAlphabet + Code(c)]];
      for (std::size_t w = 0; w < kWords; ++w) mask[w] |= m[w];
      previous = c;
    }
    return mask;
  }

 private:
  std::array<std::uint8_t, kAlphabet * kAlphabet> slot_;
  std::vector<RuleMask> masks_;
};

const RuleIndex& Index() {
  static const RuleIndex index;
  return index;
}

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

void ApplyCondenseRules(DescriptionField& line, Console& console) {
  const RuleIndex& index = Index();
  RewriteText text(line);
  RuleMask candidates = index.Candidates(text.upper());
  for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
    if ((candidates[r / 64] >> (r % 64) & 1) == 0) continue;
    // A rule that changed the text may have made or broken matches for the ones after it.
    if (Apply(CondenseRules[r], text, console)) candidates = index.Candidates(text.upper());
  }
}

}  // namespace brevor
