// Which condensing rules can change a text, found in one pass over it.
//
// An Aho-Corasick automaton over the search texts of CondenseRules, letters folded to
// capitals: a whole-word rule as its word with the blank before it and either delimiter after
// it, a text rule as its text. A rule the scan does not report cannot match; a reported one
// may still fail its own search (its text may have been cut away since, or a whole word may
// stand at the very end of the field), which costs only that search.
//
// The automaton is built from the rule table by the compiler: its tables are constants of the
// program, so a run neither allocates nor computes anything for them.
#ifndef BREVOR_CONDENSE_ENGINE_RULE_AUTOMATON_H_
#define BREVOR_CONDENSE_ENGINE_RULE_AUTOMATON_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "condense/rules/condense_rules.h"
#include "text/field/byte_scan.h"

namespace brevor {

inline constexpr std::size_t kRuleMaskWords = (kCondenseRuleCount + 63) / 64;
/// One bit per rule of CondenseRules, in table order.
using RuleMask = std::array<std::uint64_t, kRuleMaskWords>;

/// Each rule's search texts are told apart as forms: a whole word followed by a blank is form
/// 2r of rule r, followed by a period 2r + 1; the text of a text rule is form 2r.
inline constexpr std::size_t kFormMaskWords = (2 * kCondenseRuleCount + 63) / 64;
using FormMask = std::array<std::uint64_t, kFormMaskWords>;

namespace automaton_internal {

using State = std::uint16_t;

inline constexpr std::size_t kClassBits = 6;
inline constexpr std::size_t kClasses = std::size_t{1} << kClassBits;
// Each state's row of kClasses successors is kept in two halves of one cache line each, in
// two tables: the first half (the blank, the period, the letters and any other byte) is what
// ordinary text reads, and packed together those halves use every set of the cache. A state
// is the offset of its half-row, so that a step is one addition and one load.
inline constexpr std::size_t kHalf = kClasses / 2;

// The texts whose presence lets a rule act, in form order: a whole word needs a blank before
// it and a blank or a period after it (the field's own end stands for either); a text needs
// only itself.
constexpr std::size_t FormCount(const CondenseRule& rule) {
  return rule.kind == RuleKind::ReplaceText ? 1 : 2;
}
constexpr std::size_t FormSize(const CondenseRule& rule) {
  return rule.search.size() + (rule.kind == RuleKind::ReplaceText ? 0 : 2);
}
constexpr char FormByte(const CondenseRule& rule, std::size_t form, std::size_t i) {
  if (rule.kind == RuleKind::ReplaceText) return rule.search[i];
  if (i == 0) return ' ';
  if (i <= rule.search.size()) return rule.search[i - 1];
  return form == 0 ? ' ' : '.';
}

// The trie can have no more nodes than the root and one per byte of every search form.
constexpr std::size_t MostNodes() {
  std::size_t nodes = 1;
  for (const CondenseRule& rule : CondenseRules) nodes += FormCount(rule) * FormSize(rule);
  return nodes;
}

struct Ends {
  RuleMask rules{};
  FormMask forms{};
};

// The trie of all search forms with its fallbacks, its nodes in the order it made them (node 0
// the root), before the states are numbered and laid out. Children are kept as lists, so that
// only the automaton's own table is as large as every state times every class. The arrays
// here and in Tables are plain ones: the compiler works through their subscripts faster than
// through std::array's calls, and it does so for every source that includes this header.
struct Trie {
  // Every byte of a search text gets a class of its own; the rest share class 0. The blank,
  // the period and the letters come first, so that ordinary text reads only first halves.
  std::array<std::uint8_t, 256> classes{};
  bool classes_fit = true;  // false: the table outgrew the class width
  std::size_t nodes = 1;
  std::size_t first_child[MostNodes()]{};   // 0: none (the root is no one's child)
  std::size_t next_sibling[MostNodes()]{};  // 0: none
  std::uint8_t label[MostNodes()]{};        // the class of the edge into the node
  std::size_t fallback[MostNodes()]{};      // the root's is the root
  std::size_t order[MostNodes()]{};         // breadth first, from the root
  Ends ends[MostNodes()]{};

  constexpr std::size_t Child(std::size_t node, std::uint8_t k) const {
    for (std::size_t c = first_child[node]; c != 0; c = next_sibling[c]) {
      if (label[c] == k) return c;
    }
    return 0;
  }
};

constexpr bool Completes(const Ends& ends) {
  for (const std::uint64_t word : ends.rules) {
    if (word != 0) return true;
  }
  return false;
}

constexpr Trie MakeTrie() {
  Trie trie;
  std::size_t class_count = 1;
  const auto add_class = [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (trie.classes[byte] != 0) return;
    if (class_count == kClasses) {
      trie.classes_fit = false;
      return;
    }
    trie.classes[byte] = static_cast<std::uint8_t>(class_count++);
  };
  for (const char c : std::string_view(" .ABCDEFGHIJKLMNOPQRSTUVWXYZ")) add_class(c);
  for (const CondenseRule& rule : CondenseRules) {
    for (std::size_t f = 0; f < FormCount(rule); ++f) {
      for (std::size_t i = 0; i < FormSize(rule); ++i) add_class(FormByte(rule, f, i));
    }
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    trie.classes[static_cast<std::size_t>(c)] =
        trie.classes[static_cast<unsigned char>(UpperByte(static_cast<char>(c)))];
  }

  for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
    const CondenseRule& rule = CondenseRules[r];
    for (std::size_t f = 0; f < FormCount(rule); ++f) {
      std::size_t node = 0;
      for (std::size_t i = 0; i < FormSize(rule); ++i) {
        const std::uint8_t k = trie.classes[static_cast<unsigned char>(FormByte(rule, f, i))];
        std::size_t child = trie.Child(node, k);
        if (child == 0) {
          child = trie.nodes++;
          trie.label[child] = k;
          trie.next_sibling[child] = trie.first_child[node];
          trie.first_child[node] = child;
        }
        node = child;
      }
      trie.ends[node].rules[r / 64] |= std::uint64_t{1} << (r % 64);
      trie.ends[node].forms[(2 * r + f) / 64] |= std::uint64_t{1} << ((2 * r + f) % 64);
    }
  }

  // Breadth first: each node's fallback is the longest proper suffix that is also in the trie,
  // and a node completes what its fallback completes.
  std::size_t queued = 1;  // order[0] is the root
  for (std::size_t i = 0; i < queued; ++i) {
    const std::size_t node = trie.order[i];
    for (std::size_t c = trie.first_child[node]; c != 0; c = trie.next_sibling[c]) {
      std::size_t via = 0;
      if (node != 0) {
        std::size_t f = trie.fallback[node];
        while (f != 0 && trie.Child(f, trie.label[c]) == 0) f = trie.fallback[f];
        via = trie.Child(f, trie.label[c]);
      }
      trie.fallback[c] = via;
      const Ends& inherited = trie.ends[via];
      for (std::size_t w = 0; w < kRuleMaskWords; ++w) trie.ends[c].rules[w] |= inherited.rules[w];
      for (std::size_t w = 0; w < kFormMaskWords; ++w) trie.ends[c].forms[w] |= inherited.forms[w];
      trie.order[queued++] = c;
    }
  }
  return trie;
}

inline constexpr Trie kTrie = MakeTrie();
static_assert(kTrie.classes_fit, "the search texts use more bytes than the class width holds");

constexpr std::size_t CompletingNodes() {
  std::size_t count = 0;
  for (std::size_t node = 0; node < kTrie.nodes; ++node) count += Completes(kTrie.ends[node]);
  return count;
}

inline constexpr std::size_t kStates = kTrie.nodes;
inline constexpr std::size_t kCompleting = CompletingNodes();
static_assert(kStates * kHalf <= std::size_t{1} << (8 * sizeof(State)),
              "the automaton outgrew the state width");

struct Tables {
  alignas(64) State hot[kStates * kHalf]{};   // first halves
  alignas(64) State cold[kStates * kHalf]{};  // second halves
  Ends completed[kCompleting]{};              // per completing state, in order
  State first_complete = 0;
  State start = 0;

  constexpr State& At(State state, std::size_t k) {
    return (k < kHalf ? hot : cold)[state + k % kHalf];
  }
};

constexpr Tables MakeTables() {
  Tables tables;
  // Numbered so that the completing states come last: one comparison tells them apart.
  State number[kStates]{};
  std::size_t next = 0;
  for (const bool last : {false, true}) {
    if (last) tables.first_complete = static_cast<State>(next * kHalf);
    for (std::size_t node = 0; node < kStates; ++node) {
      if (Completes(kTrie.ends[node]) == last) number[node] = static_cast<State>(next++ * kHalf);
    }
  }
  // Breadth first, so that a node's fallback has its row already: the edges a node lacks
  // follow its fallback's (the root's lead back to the root).
  for (std::size_t i = 0; i < kStates; ++i) {
    const std::size_t node = kTrie.order[i];
    const State state = number[node];
    const State via = number[kTrie.fallback[node]];
    for (std::size_t k = 0; k < kClasses; ++k) {
      tables.At(state, k) = node == 0 ? number[0] : tables.At(via, k);
    }
    for (std::size_t c = kTrie.first_child[node]; c != 0; c = kTrie.next_sibling[c]) {
      tables.At(state, kTrie.label[c]) = number[c];
    }
    if (Completes(kTrie.ends[node])) {
      tables.completed[(state - tables.first_complete) / kHalf] = kTrie.ends[node];
    }
  }
  tables.start = tables.At(number[0], kTrie.classes[' ']);
  return tables;
}

inline constexpr Tables kTables = MakeTables();

// Per byte, where its class sits in the table that holds it, offset by the class: the step's
// one addition is the state. Chosen from the byte alone, so not on the chain of states.
constexpr std::array<const State*, 256> MakeRows() {
  std::array<const State*, 256> rows{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const std::size_t k = kTrie.classes[byte];
    rows[byte] = (k < kHalf ? kTables.hot : kTables.cold) + k % kHalf;
  }
  return rows;
}

inline constexpr std::array<const State*, 256> kRows = MakeRows();

}  // namespace automaton_internal

class RuleAutomaton {
 public:
  using State = automaton_internal::State;

  /// The state after the blank that whole words see before the field.
  static constexpr State start() { return automaton_internal::kTables.start; }
  static State Step(State state, char c) {
    return automaton_internal::kRows[static_cast<unsigned char>(c)][state];
  }
  /// Whether reaching `state` completes the search text of some rule.
  static constexpr bool Completes(State state) {
    return state >= automaton_internal::kTables.first_complete;
  }
  /// The rules whose search texts end where `state` was reached; only for Completes states.
  static const RuleMask& Completed(State state) { return Entry(state).rules; }
  /// Whether search form `form` ends where `state` was reached.
  static bool CompletesForm(State state, std::size_t form) {
    return Completes(state) && (Entry(state).forms[form / 64] >> (form % 64) & 1) != 0;
  }

 private:
  static const automaton_internal::Ends& Entry(State state) {
    using automaton_internal::kHalf;
    using automaton_internal::kTables;
    return kTables.completed[(state - kTables.first_complete) / kHalf];
  }
};

}  // namespace brevor

#endif  // BREVOR_CONDENSE_ENGINE_RULE_AUTOMATON_H_
