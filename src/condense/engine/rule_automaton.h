// Which condensing rules can change a text, found in one pass over it.
//
// An Aho-Corasick automaton over the search texts of CondenseRules, letters folded to
// capitals: a whole-word rule as its word with the blank before it and either delimiter after
// it, a text rule as its text. A rule the scan does not report cannot match; a reported one
// may still fail its own search (its text may have been cut away since, or a whole word may
// stand at the very end of the field), which costs only that search.
#ifndef BREVOR_CONDENSE_ENGINE_RULE_AUTOMATON_H_
#define BREVOR_CONDENSE_ENGINE_RULE_AUTOMATON_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "condense/rules/condense_rules.h"

namespace brevor {

inline constexpr std::size_t kRuleMaskWords = (kCondenseRuleCount + 63) / 64;
/// One bit per rule of CondenseRules, in table order.
using RuleMask = std::array<std::uint64_t, kRuleMaskWords>;

/// Each rule's search texts are told apart as forms: a whole word followed by a blank is form
/// 2r of rule r, followed by a period 2r + 1; the text of a text rule is form 2r.
inline constexpr std::size_t kFormMaskWords = (2 * kCondenseRuleCount + 63) / 64;
using FormMask = std::array<std::uint64_t, kFormMaskWords>;

class RuleAutomaton {
 public:
  using State = std::uint16_t;

  /// The automaton of CondenseRules, built on first use.
  static const RuleAutomaton& Get();

  /// The state after the blank that whole words see before the field.
  State start() const { return start_; }
  State Step(State state, char c) const { return rows_[static_cast<unsigned char>(c)][state]; }
  /// Whether reaching `state` completes the search text of some rule.
  bool Completes(State state) const { return state >= first_complete_; }
  /// The rules whose search texts end where `state` was reached; only for Completes states.
  const RuleMask& Completed(State state) const { return completed_[Entry(state)].rules; }
  /// Whether search form `form` ends where `state` was reached.
  bool CompletesForm(State state, std::size_t form) const {
    return Completes(state) && (completed_[Entry(state)].forms[form / 64] >> (form % 64) & 1) != 0;
  }

 private:
  static constexpr std::size_t kClassBits = 6;
  [[gnu::cold, gnu::noinline]] RuleAutomaton();  // built once: kept out of the engine's loop

  static constexpr std::size_t kClasses = std::size_t{1} << kClassBits;
  // Each state's row of kClasses successors is kept in two halves of one cache line each, in
  // two tables: the first half (the blank, the period, the letters and any other byte) is
  // what ordinary text reads, and packed together those halves use every set of the cache.
  static constexpr std::size_t kHalf = kClasses / 2;
  // A state is the offset of its half-row, so that a step is one addition and one load.
  std::size_t Entry(State state) const { return (state - first_complete_) / kHalf; }
  struct AlignedDelete {
    void operator()(State* p) const { ::operator delete[](p, std::align_val_t{64}); }
  };
  std::unique_ptr<State[], AlignedDelete> hot_;   // first halves, 64-aligned
  std::unique_ptr<State[], AlignedDelete> cold_;  // second halves, 64-aligned
  // Per byte, where its class sits in the table that holds it, offset by the class: the step's
  // one addition is the state. Chosen from the byte alone, so not on the chain of states.
  std::array<const State*, 256> rows_{};
  struct Ends {
    RuleMask rules;
    FormMask forms;
  };
  std::vector<Ends> completed_;  // per completing state, from first_complete_
  State first_complete_ = 0;
  State start_ = 0;
};

}  // namespace brevor

#endif  // BREVOR_CONDENSE_ENGINE_RULE_AUTOMATON_H_
