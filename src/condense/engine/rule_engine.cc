#include "condense/engine/rule_engine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "condense/engine/rule_automaton.h"
#include "condense/engine/working_text.h"
#include "condense/rules/condense_rules.h"

namespace brevor {
namespace {

// The rules still to try on one line: those the automaton found in the text, after the one
// that had the last turn. A change only adds rules (a stale one costs a search), and never
// one that has had its turn.
class Candidates final : public SearchIndex {
 public:
  explicit Candidates(std::string_view text) {
    // The first walk has no old states to meet again: a loop of its own, without that test.
    positional_ = text.size() < 64;
    RuleAutomaton::State state = RuleAutomaton::start();
    if (!positional_) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        state = RuleAutomaton::Step(state, text[i]);
        Reached(i, state);
      }
      Reached(text.size(), RuleAutomaton::Step(state, ' '));
      return;
    }
    // A short text, as every slice is: the walk only notes where search texts end, with no
    // branch on each byte (the text makes it hard to predict), and gathers their rules after.
    const std::size_t size = text.size();
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < size; ++i) {
      state = RuleAutomaton::Step(state, text[i]);
      states_[i] = state;
      ends |= std::uint64_t{RuleAutomaton::Completes(state)} << i;
    }
    state = RuleAutomaton::Step(state, ' ');
    states_[size] = state;
    ends |= std::uint64_t{RuleAutomaton::Completes(state)} << size;
    ends_ = ends;
    for (; ends != 0; ends &= ends - 1) {
      const RuleMask& rules =
          RuleAutomaton::Completed(states_[static_cast<std::size_t>(std::countr_zero(ends))]);
      for (std::size_t w = 0; w < kRuleMaskWords; ++w) found_[w] |= rules[w];
    }
  }

  // What holds after every call, for the text as it now stands (size bytes, then the blank
  // that padding or the field's end puts after it):
  // - states_[i] is the automaton's state after offsets 0 to i, starting from the blank that
  //   whole words see before the field; states_[size] is the state after that trailing blank.
  // - found_ holds every rule whose search text ends at some offset 0 to size, and perhaps
  //   rules whose text has since been cut away (they only cost a search that fails).
  // - While positional_ (size below 64), bit i of ends_ is set exactly when states_[i]
  //   completes some search text; FindEnd answers from it. Otherwise FindEnd cannot tell.
  // The walk restarts at the first offset the change touched, and stops early once the new
  // text, past the changed part, reaches the state the old text had at the same shifted place:
  // from there on both read alike, so their states and ends only move by the shift.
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
      same_from = WorkingText::kSize;
    }
    if (positional_) ends_ &= from == 0 ? 0 : ~std::uint64_t{0} >> (64 - from);
    RuleAutomaton::State state = from == 0 ? RuleAutomaton::start() : states_[from - 1];
    for (std::size_t i = from; i < size; ++i) {
      state = RuleAutomaton::Step(state, text[i]);
      if (i >= same_from && state == states_[i + change.shift]) {
        // The rest reads as before from the same state: its rules are found already, and
        // only its states and ends move (the blank after the text with them).
        if (positional_) {
          // Offsets up to 64 at once: a copy of fixed size needs no library call.
          std::array<RuleAutomaton::State, 65> moved;
          std::memcpy(moved.data(), &states_[i + change.shift], sizeof moved);
          std::memcpy(&states_[i], moved.data(), sizeof moved);
          ends_ |= old_ends >> change.shift & ~std::uint64_t{0} << i;
        } else {
          std::memmove(&states_[i], &states_[i + change.shift],
                       (size - i + 1) * sizeof(RuleAutomaton::State));
        }
        return;
      }
      Reached(i, state);
    }
    // The blank after the text: padding, or the field's end standing for a delimiter.
    Reached(size, RuleAutomaton::Step(state, ' '));
  }

  std::size_t FindEnd(std::size_t form, std::size_t min_end) const override {
    if (!positional_) return kCannotTell;
    if (min_end >= 64) return kAbsent;
    for (std::uint64_t ends = ends_ & ~std::uint64_t{0} << min_end; ends != 0; ends &= ends - 1) {
      const auto at = static_cast<std::size_t>(std::countr_zero(ends));
      if (RuleAutomaton::CompletesForm(states_[at], form)) return at;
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
    if (!RuleAutomaton::Completes(state)) return;
    const RuleMask& rules = RuleAutomaton::Completed(state);
    for (std::size_t w = 0; w < kRuleMaskWords; ++w) found_[w] |= rules[w];
    if (positional_) ends_ |= std::uint64_t{1} << at;
  }

  // The state after each offset of the text, and after the blank seen after it, on a 16-byte
  // boundary (the engine was tuned with it there).
  alignas(16) std::array<RuleAutomaton::State, WorkingText::kSize + 1> states_;
  bool positional_ = true;  // ends_ holds every offset where a search form ends
  std::uint64_t ends_ = 0;
  RuleMask found_{};
  // Every rule of the table, however many words the mask takes (bits past the last rule are
  // never found).
  RuleMask pending_ = [] {
    RuleMask all;
    all.fill(~std::uint64_t{0});
    return all;
  }();
};

bool Apply(std::size_t index, WorkingText& text, Console& console) {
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

// Every step of the per-slice work is inlined here, so that the rules run as one loop with no
// calls between them (only the cold warnings stay out of line).
[[gnu::flatten]] std::size_t ApplyCondenseRules(DescriptionField& line, std::size_t length,
                                                Console& console) {
  WorkingText text(line, WorkingText::Length{length});
  Candidates candidates(text.text());
  text.set_index(&candidates);
  for (std::size_t r = candidates.Next(); r < kCondenseRuleCount; r = candidates.Next()) {
    Apply(r, text, console);
  }
  return text.text().size();
}

}  // namespace brevor
