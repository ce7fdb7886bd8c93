// The compiler-built rule automaton against a plain search for every rule's search forms.
#include "condense/engine/rule_automaton.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "condense/rules/condense_rules.h"
#include "text/field/byte_scan.h"

namespace brevor {
namespace {

// The texts each rule's search forms stand for, in form order (form 2r + f of rule r).
const std::vector<std::vector<std::string>>& Forms() {
  static const std::vector<std::vector<std::string>> forms = [] {
    std::vector<std::vector<std::string>> all;
    for (const CondenseRule& rule : CondenseRules) {
      const std::string search(rule.search);
      if (rule.kind == RuleKind::ReplaceText) {
        all.push_back({search});
      } else {
        all.push_back({" " + search + " ", " " + search + "."});
      }
    }
    return all;
  }();
  return forms;
}

// What the automaton has seen after `text` up to offset `end` (the blank before the field
// included, `end` past the text meaning the blank after it), upper-cased.
std::string Seen(std::string_view text, std::size_t end) {
  std::string seen = " ";
  for (std::size_t i = 0; i <= end; ++i) seen.push_back(i < text.size() ? UpperByte(text[i]) : ' ');
  return seen;
}

bool EndsWith(std::string_view seen, std::string_view form) {
  return seen.size() >= form.size() && seen.substr(seen.size() - form.size()) == form;
}

// Walks `text` and its trailing blank, and at each offset compares what the state says with a
// plain search of what was seen: which forms end there, which rules they belong to, and
// whether any does.
void ExpectEndsFound(std::string_view text) {
  RuleAutomaton::State state = RuleAutomaton::start();
  for (std::size_t i = 0; i <= text.size(); ++i) {
    state = RuleAutomaton::Step(state, i < text.size() ? text[i] : ' ');
    const std::string seen = Seen(text, i);
    bool any = false;
    for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
      const std::vector<std::string>& forms = Forms()[r];
      bool rule_ends = false;
      for (std::size_t f = 0; f < forms.size(); ++f) {
        const bool ends = EndsWith(seen, forms[f]);
        rule_ends = rule_ends || ends;
        ASSERT_EQ(RuleAutomaton::CompletesForm(state, 2 * r + f), ends)
            << "rule " << r + 1 << " form '" << forms[f] << "' at offset " << i << " of '" << text
            << "'";
      }
      any = any || rule_ends;
      if (RuleAutomaton::Completes(state)) {
        const RuleMask& rules = RuleAutomaton::Completed(state);
        ASSERT_EQ((rules[r / 64] >> (r % 64) & 1) != 0, rule_ends)
            << "rule " << r + 1 << " at offset " << i << " of '" << text << "'";
      }
    }
    ASSERT_EQ(RuleAutomaton::Completes(state), any) << "offset " << i << " of '" << text << "'";
  }
}

TEST(RuleAutomaton, FindsWhereSearchFormsEnd) {
  const char* const cases[] = {
      "",
      "the",         // a whole word at the field's end, met by the blank after it
      "the.",        // followed by a period
      "xthe bathe",  // no blank before it
      "The very easy to use editor. EASY TO read",  // phrases that contain others
      "Windows 95 and ms-windows 3.1 for Windows",  // texts inside and around words
      "Part 1 of 3 -- [ beta ] ...",                // runs of punctuation
      "caf\xE9 \x01\x7F~ na\xEFve",                 // bytes no search text holds
      "SEVENTH SECOND first fifth",
  };
  for (const char* text : cases) ExpectEndsFound(text);
}

// Texts made of the search texts themselves, in mixed case, with delimiters and stray bytes
// between them, so that forms overlap, nest and follow each other.
TEST(RuleAutomaton, FindsWhereSearchFormsEndInGeneratedTexts) {
  std::mt19937 random(20270102);
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int i = 0; i < 400; ++i) {
    std::string text;
    const std::size_t target = below(80);
    while (text.size() < target) {
      switch (below(6)) {
        case 0:
          text.push_back(static_cast<char>(below(256)));
          break;
        case 1:
          text.push_back(" .-/"[below(4)]);
          break;
        default: {
          std::string piece(CondenseRules[below(kCondenseRuleCount)].search);
          for (char& c : piece) {
            if (below(2) == 0) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
          }
          text += piece;
          if (below(3) != 0) text.push_back(below(4) == 0 ? '.' : ' ');
        }
      }
    }
    ExpectEndsFound(text);
  }
}

}  // namespace
}  // namespace brevor
