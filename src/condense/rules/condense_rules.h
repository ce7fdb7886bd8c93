// The fixed, ordered table of rewrite rules that condenses every description slice.
#ifndef BREVOR_CONDENSE_RULES_CONDENSE_RULES_H_
#define BREVOR_CONDENSE_RULES_CONDENSE_RULES_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace brevor {

/// Which rewrite procedure a rule calls.
enum class RuleKind { RemoveWord, ReplaceWord, ReplaceText };

struct CondenseRule {
  RuleKind kind;
  std::string_view search;       // in capitals; blanks at either end are part of it
  std::string_view replacement;  // empty for RemoveWord; inserted exactly, in its own case
};

inline constexpr std::size_t kCondenseRuleCount = 142;

/// Applied strictly in order, each rule once. Order matters: longer phrases come before the
/// phrases they contain, and some rules work on what earlier ones produced.
extern const std::array<CondenseRule, kCondenseRuleCount> CondenseRules;

/// Each rule's replacement at the start of a block of kReplacementBlock bytes, so that a cut
/// can copy a whole block, of fixed size, where the exact length would need a library call.
inline constexpr std::size_t kReplacementBlock = 16;
using ReplacementBlock = std::array<char, kReplacementBlock>;
extern const std::array<ReplacementBlock, kCondenseRuleCount> CondenseReplacementBlocks;

}  // namespace brevor

#endif  // BREVOR_CONDENSE_RULES_CONDENSE_RULES_H_
