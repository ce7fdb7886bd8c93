#include "condense/rule_automaton.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace brevor {
namespace {

char Folded(unsigned char c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
}

// The texts whose presence lets a rule act: a whole word needs a blank before it and a blank
// or a period after it (the field's own end stands for either); a text needs only itself.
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
  constexpr std::size_t kClasses = std::size_t{1} << kClassBits;
  // Every character of a search text gets its own class; the rest share class 0.
  std::size_t classes = 1;
  for (const CondenseRule& rule : CondenseRules) {
    for (const std::string& form : SearchForms(rule)) {
      for (const char c : form) {
        const auto byte = static_cast<unsigned char>(c);
        if (classes_[byte] != 0) continue;
        if (classes == kClasses) std::abort();  // the table outgrew the class width
        classes_[byte] = static_cast<std::uint8_t>(classes++);
      }
    }
  }
  for (int c = 'a'; c <= 'z'; ++c) classes_[c] = classes_[static_cast<unsigned char>(Folded(c))];

  // The trie of all search forms; node 0 is the root.
  std::vector<std::array<int, kClasses>> go(1);
  go[0].fill(-1);
  std::vector<RuleMask> ends(1, RuleMask{});
  for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
    for (const std::string& form : SearchForms(CondenseRules[r])) {
      std::size_t node = 0;
      for (const char c : form) {
        const std::uint8_t k = classes_[static_cast<unsigned char>(c)];
        if (go[node][k] < 0) {
          go[node][k] = static_cast<int>(go.size());
          go.emplace_back().fill(-1);
          ends.emplace_back();
        }
        node = static_cast<std::size_t>(go[node][k]);
      }
      ends[node][r / 64] |= std::uint64_t{1} << (r % 64);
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
      for (std::size_t w = 0; w < kRuleMaskWords; ++w) {
        ends[static_cast<std::size_t>(child)][w] |= ends[static_cast<std::size_t>(via)][w];
      }
      order.push_back(static_cast<std::size_t>(child));
    }
  }

  // Numbered so that the completing states come last: one comparison tells them apart.
  const auto completes = [&](std::size_t node) {
    return std::any_of(ends[node].begin(), ends[node].end(), [](std::uint64_t w) { return w; });
  };
  if (go.size() > 0xFFFF) std::abort();  // the table outgrew the state width
  std::vector<State> number(go.size());
  State next_number = 0;
  for (const bool last : {false, true}) {
    if (last) first_complete_ = next_number;
    for (std::size_t node = 0; node < go.size(); ++node) {
      if (completes(node) == last) number[node] = next_number++;
    }
  }
  next_.resize(go.size() << kClassBits);
  completed_.resize(go.size() - first_complete_);
  for (std::size_t node = 0; node < go.size(); ++node) {
    for (std::size_t k = 0; k < kClasses; ++k) {
      next_[std::size_t{number[node]} << kClassBits | k] =
          number[static_cast<std::size_t>(go[node][k])];
    }
    if (completes(node)) completed_[number[node] - first_complete_] = ends[node];
  }
  start_ = Step(number[0], ' ');
}

}  // namespace brevor
