#include "condense/engine/rule_automaton.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "text/field/byte_scan.h"

namespace brevor {
namespace {

// The texts whose presence lets a rule act, in form order: a whole word needs a blank before
// it and a blank or a period after it (the field's own end stands for either); a text needs
// only itself.
std::vector<std::string> SearchForms(const CondenseRule& rule) {
  if (rule.kind == RuleKind::ReplaceText) return {std::string(rule.search)};
  std::string blank(1, ' ');
  blank.append(rule.search);
  std::string period = blank;
  blank.push_back(' ');
  period.push_back('.');
  return {blank, period};
}

}  // namespace

const RuleAutomaton& RuleAutomaton::Get() {
  static const RuleAutomaton automaton;
  return automaton;
}

RuleAutomaton::RuleAutomaton() {
  // Every character of a search text gets its own class; the rest share class 0. The blank,
  // the period and the letters come first, so that ordinary text reads only the first halves
  // of the rows.
  std::string characters = " .ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const CondenseRule& rule : CondenseRules) {
    for (const std::string& form : SearchForms(rule)) characters += form;
  }
  std::array<std::uint8_t, 256> classes{};  // byte to character class, 0 for any other
  std::size_t class_count = 1;
  for (const char c : characters) {
    const auto byte = static_cast<unsigned char>(c);
    if (classes[byte] != 0) continue;
    if (class_count == kClasses) std::abort();  // the table outgrew the class width
    classes[byte] = static_cast<std::uint8_t>(class_count++);
  }
  for (int c = 'a'; c <= 'z'; ++c)
    classes[c] = classes[static_cast<unsigned char>(UpperByte(static_cast<char>(c)))];

  // The trie of all search forms; node 0 is the root.
  std::vector<std::array<int, kClasses>> go(1);
  go[0].fill(-1);
  struct NodeEnds {
    RuleMask rules{};
    FormMask forms{};
  };
  std::vector<NodeEnds> ends(1);
  for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
    const std::vector<std::string> forms = SearchForms(CondenseRules[r]);
    for (std::size_t f = 0; f < forms.size(); ++f) {
      const std::string& form = forms[f];
      std::size_t node = 0;
      for (const char c : form) {
        const std::uint8_t k = classes[static_cast<unsigned char>(c)];
        if (go[node][k] < 0) {
          go[node][k] = static_cast<int>(go.size());
          go.emplace_back().fill(-1);
          ends.emplace_back();
        }
        node = static_cast<std::size_t>(go[node][k]);
      }
      ends[node].rules[r / 64] |= std::uint64_t{1} << (r % 64);
      ends[node].forms[(2 * r + f) / 64] |= std::uint64_t{1} << ((2 * r + f) % 64);
    }
  }

  // Breadth first: each node's fallback is the longest proper suffix that is also in the trie;
  // a node completes what its fallback completes, and missing edges follow the fallback's.
  std::vector<int> fallback(go.size(), 0);
  std::vector<std::size_t> order{0};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t node = order[i];
    for (std::size_t k = 0; k < kClasses; ++k) {
      const int child = go[node][k];
      const int via = node == 0 ? 0 : go[static_cast<std::size_t>(fallback[node])][k];
      if (child < 0) {
        go[node][k] = via;
        continue;
      }
      fallback[static_cast<std::size_t>(child)] = node == 0 ? 0 : via;
      NodeEnds& mine = ends[static_cast<std::size_t>(child)];
      const NodeEnds& inherited = ends[static_cast<std::size_t>(via)];
      for (std::size_t w = 0; w < kRuleMaskWords; ++w) mine.rules[w] |= inherited.rules[w];
      for (std::size_t w = 0; w < kFormMaskWords; ++w) mine.forms[w] |= inherited.forms[w];
      order.push_back(static_cast<std::size_t>(child));
    }
  }

  // Numbered so that the completing states come last: one comparison tells them apart.
  const auto completes = [&](std::size_t node) {
    const RuleMask& rules = ends[node].rules;
    return std::any_of(rules.begin(), rules.end(), [](std::uint64_t w) { return w != 0; });
  };
  if (go.size() * kHalf > 0x10000) std::abort();  // the table outgrew the state width
  std::vector<State> number(go.size());
  std::size_t next_number = 0;
  for (const bool last : {false, true}) {
    if (last) first_complete_ = static_cast<State>(next_number * kHalf);
    for (std::size_t node = 0; node < go.size(); ++node) {
      if (completes(node) == last) number[node] = static_cast<State>(next_number++ * kHalf);
    }
  }
  hot_.reset(new (std::align_val_t{64}) State[go.size() * kHalf]);
  cold_.reset(new (std::align_val_t{64}) State[go.size() * kHalf]);
  completed_.resize(go.size() - first_complete_ / kHalf);
  for (std::size_t node = 0; node < go.size(); ++node) {
    for (std::size_t k = 0; k < kClasses; ++k) {
      State* const half = k < kHalf ? hot_.get() : cold_.get();
      half[number[node] + k % kHalf] = number[static_cast<std::size_t>(go[node][k])];
    }
    if (completes(node)) completed_[Entry(number[node])] = {ends[node].rules, ends[node].forms};
  }
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const std::size_t k = classes[byte];
    rows_[byte] = (k < kHalf ? hot_.get() : cold_.get()) + k % kHalf;
  }
  start_ = Step(number[0], ' ');
}

}  // namespace brevor
