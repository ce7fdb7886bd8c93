// Which condensing rules can change a text, found in one pass over it.
//
// An Aho-Corasick automaton over the search texts of CondenseRules, letters folded to
// capitals: a whole-word rule as its word with the blank before it and either delimiter after
// it, a text rule as its text. A rule the scan does not report cannot match; a reported one
// may still fail its own search (its text may have been cut away since, or a whole word may
// stand at the very end of the field), which costs only that search.
#ifndef BREVOR_CONDENSE_RULE_AUTOMATON_H_
#define BREVOR_CONDENSE_RULE_AUTOMATON_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "condense/rules.h"

namespace brevor {

inline constexpr std::size_t kRuleMaskWords = (kCondenseRuleCount + 63) / 64;
/// One bit per rule of CondenseRules, in table order.
using RuleMask = std::array<std::uint64_t, kRuleMaskWords>;

class RuleAutomaton {
 public:
  using State = std::uint16_t;

  /// The automaton of CondenseRules, built on first use.
  static const RuleAutomaton& Get();

  /// The state after the blank that whole words see before the field.
  State start() const { return start_; }
  State Step(State state, char c) const {
    return next_[static_cast<std::size_t>(state) << kClassBits |
                 classes_[static_cast<unsigned char>(c)]];
  }
  /// Whether reaching `state` completes the search text of some rule.
  bool Completes(State state) const { return state >= first_complete_; }
  /// The rules whose search texts end where `state` was reached; only for Completes states.
  const RuleMask& Completed(State state) const { return completed_[state - first_complete_]; }

 private:
  static constexpr std::size_t kClassBits = 6;
  RuleAutomaton();

  std::array<std::uint8_t, 256> classes_{};  // byte to character class, 0 for any other
  std::vector<State> next_;                  // state << kClassBits | class to state
  std::vector<RuleMask> completed_;          // per completing state, from first_complete_
  State first_complete_ = 0;
  State start_ = 0;
};

}  // namespace brevor

#endif  // BREVOR_CONDENSE_RULE_AUTOMATON_H_
