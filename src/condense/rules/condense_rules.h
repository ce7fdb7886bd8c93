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

}  // namespace brevor

#endif  // BREVOR_CONDENSE_RULES_CONDENSE_RULES_H_
