/*
 * Condenses one description in place: a clean-up, then each rule handed to the rewrite procedure
 * of its kind. All rules work on the same line, so a later one sees what the earlier ones left.
 */
#include "testing/reference/condense_reference.h"

#include "condense/rules/condense_rules.h"
#include "condense/slice/clean_up.h"
#include "testing/reference/rewrite.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

void ApplyRule(const CondenseRule& rule, DescriptionField& line, Console& console) {
  // Without a default, a kind that has no case here leaves the line unchanged.
  switch (rule.kind) {
    case RuleKind::RemoveWord:
      RemoveWord(rule.search, line, console);
      return;
    case RuleKind::ReplaceWord:
      ReplaceWord(rule.search, rule.replacement, line, console);
      return;
    case RuleKind::ReplaceText:
      ReplaceText(rule.search, rule.replacement, line, console);
      return;
  }
}

}  // namespace

void CondenseDescriptionReference(DescriptionField& line, Console& console) {
  CleanUp(line);
  if (IsBlank(line.view())) return;
  for (const CondenseRule& rule : CondenseRules) ApplyRule(rule, line, console);
}

}  // namespace brevor
