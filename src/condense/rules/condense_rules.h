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
// The trailing numbers are the rules' 1-based places in the table. Blanks at the ends of a
// text are deliberate: a replacement without a trailing blank joins the following word. The
// table is defined in this header so that what is derived from it (the rule automaton, the
// replacement blocks) is worked out by the compiler, not at run time.
inline constexpr std::array<CondenseRule, kCondenseRuleCount> CondenseRules = {{
    // 1-11: promotional phrases.
    {RuleKind::RemoveWord, "VERY EASY TO USE", ""},        // 1
    {RuleKind::RemoveWord, "VERY EASY TO", ""},            // 2
    {RuleKind::RemoveWord, "EASY TO USE", ""},             // 3
    {RuleKind::RemoveWord, "EASY TO", ""},                 // 4
    {RuleKind::RemoveWord, "MORE THAN JUST ANOTHER", ""},  // 5
    {RuleKind::RemoveWord, "JUST ANOTHER", ""},            // 6
    {RuleKind::RemoveWord, "JUST", ""},                    // 7
    {RuleKind::RemoveWord, "UTILITY THAT WILL LET", ""},   // 8
    {RuleKind::RemoveWord, "THAT WILL LET", ""},           // 9
    {RuleKind::RemoveWord, "UTILITY THAT WILL", ""},       // 10
    {RuleKind::RemoveWord, "THAT WILL", ""},               // 11
    // 12-45: phrases, words, months and weekdays.
    {RuleKind::ReplaceWord, "WHICH", ":"},               // 12
    {RuleKind::ReplaceWord, "THEY ARE", "THEY'RE "},     // 13
    {RuleKind::ReplaceWord, "IT IS", "ITS "},            // 14
    {RuleKind::ReplaceWord, "WILL LET", ":"},            // 15
    {RuleKind::ReplaceWord, "LETS YOU", ":"},            // 16
    {RuleKind::ReplaceWord, "(C) COPYRIGHT", "(c)"},     // 17
    {RuleKind::ReplaceWord, "(C)COPYRIGHT", "(c)"},      // 18
    {RuleKind::ReplaceWord, "COPYRIGHTED", "(c)"},       // 19
    {RuleKind::ReplaceWord, "COPYRIGHT", "(c)"},         // 20
    {RuleKind::ReplaceWord, "WRITTEN FOR", "for "},      // 21
    {RuleKind::ReplaceWord, "PCBOARD BBS", "PCBoard "},  // 22
    {RuleKind::ReplaceWord, "REQUIRES", "REQ. "},        // 23
    {RuleKind::ReplaceWord, "REQUIRED", "REQ. "},        // 24
    {RuleKind::ReplaceWord, "AND", "& "},                // 25
    {RuleKind::ReplaceWord, "THERE IS", "THERE'S"},      // 26
    {RuleKind::ReplaceWord, "DEMONSTRATION", "demo "},   // 27
    {RuleKind::ReplaceWord, "REVISION", "Rev. "},        // 28
    {RuleKind::ReplaceWord, "VERSION", "Vers. "},        // 29
    {RuleKind::ReplaceWord, "NOVEMBER", "Nov "},         // 30
    {RuleKind::ReplaceWord, "INFORMATION", "info "},     // 31
    {RuleKind::ReplaceWord, "DECEMBER", "Dec "},         // 32
    {RuleKind::ReplaceWord, "JANUARY", "Jan "},          // 33
    {RuleKind::ReplaceWord, "FEBRUARY", "Feb "},         // 34
    {RuleKind::ReplaceWord, "APRIL", "Apr "},            // 35
    {RuleKind::ReplaceWord, "AUGUST", "Aug "},           // 36
    {RuleKind::ReplaceWord, "SEPTEMBER", "Sept"},        // 37
    {RuleKind::ReplaceWord, "OCTOBER", "Oct"},           // 38
    {RuleKind::ReplaceWord, "MONDAY", "Mon"},            // 39
    {RuleKind::ReplaceWord, "TUESDAY", "Tue"},           // 40
    {RuleKind::ReplaceWord, "WEDNESDAY", "Wed"},         // 41
    {RuleKind::ReplaceWord, "THURSDAY", "Thu"},          // 42
    {RuleKind::ReplaceWord, "FRIDAY", "Fri"},            // 43
    {RuleKind::ReplaceWord, "SATURDAY", "Sat"},          // 44
    {RuleKind::ReplaceWord, "SUNDAY", "Sun"},            // 45
    // 46-69: filler words and phrases.
    {RuleKind::RemoveWord, "THESE ARE", ""},            // 46
    {RuleKind::RemoveWord, "WELCOME TO", ""},           // 47
    {RuleKind::RemoveWord, "THIS IS", ""},              // 48
    {RuleKind::RemoveWord, "THIS", ""},                 // 49
    {RuleKind::RemoveWord, "THE", ""},                  // 50
    {RuleKind::RemoveWord, "A", ""},                    // 51
    {RuleKind::RemoveWord, "EASILY", ""},               // 52
    {RuleKind::RemoveWord, "GREAT", ""},                // 53
    {RuleKind::RemoveWord, "INCREDIBLE", ""},           // 54
    {RuleKind::RemoveWord, "POWERFUL", ""},             // 55
    {RuleKind::RemoveWord, "NIFTY", ""},                // 56
    {RuleKind::RemoveWord, "HANDY", ""},                // 57
    {RuleKind::RemoveWord, "AWESOME", ""},              // 58
    {RuleKind::RemoveWord, "5 STAR WINNER", ""},        // 59
    {RuleKind::RemoveWord, "5 STAR", ""},               // 60
    {RuleKind::RemoveWord, "EXCELLENT", ""},            // 61
    {RuleKind::RemoveWord, "IN A SERIES OF", ""},       // 62
    {RuleKind::RemoveWord, "LOADED WITH EXTRAS", ""},   // 63
    {RuleKind::RemoveWord, "THE", ""},                  // 64
    {RuleKind::RemoveWord, "|", ""},                    // 65
    {RuleKind::RemoveWord, "HARD DRIVE REQUIRED", ""},  // 66
    {RuleKind::RemoveWord, "SUPPOSED TO BE GOOD", ""},  // 67
    {RuleKind::RemoveWord, "SUPPOSED TO BE", ""},       // 68
    {RuleKind::RemoveWord, "SUPPOSED TO", ""},          // 69
    // 70-82: names of the Windows family.
    {RuleKind::ReplaceText, "MICROSOFT WINDOWS", "Windows"},  // 70
    {RuleKind::ReplaceText, "MS-WINDOWS", "Windows"},         // 71
    {RuleKind::ReplaceText, "MSWINDOWS", "Windows"},          // 72
    {RuleKind::ReplaceText, "MS WINDOWS", "Windows"},         // 73
    {RuleKind::ReplaceText, "WINDOWS 3.", "Win3."},           // 74
    {RuleKind::ReplaceText, "WINDOWS-32", "Win32"},           // 75
    {RuleKind::ReplaceText, "WINDOWS NT", "WinNT"},           // 76
    {RuleKind::ReplaceText, "WINDOWS-NT", "WinNT"},           // 77
    {RuleKind::ReplaceText, "WINDOWS-95", "Win95"},           // 78
    {RuleKind::ReplaceText, "WINDOWS 95", "Win95"},           // 79
    {RuleKind::ReplaceText, "WINDOWS32", "Win32"},            // 80
    {RuleKind::ReplaceText, "WINDOWSNT", "WinNT"},            // 81
    {RuleKind::ReplaceText, "WINDOWS95", "Win95"},            // 82
    // 83-87: phrases about it and others.
    {RuleKind::ReplaceWord, "FOR WINDOWS", "[WIN] "},      // 83
    {RuleKind::ReplaceWord, "WINDOWS PGM", "[WIN] "},      // 84
    {RuleKind::ReplaceWord, "WINDOWS PROGRAM", "[WIN] "},  // 85
    {RuleKind::ReplaceWord, "THAT COMES WITH", "FROM "},   // 86
    {RuleKind::ReplaceWord, "INCLUDES", "WITH "},          // 87
    // 88-115: runs of punctuation.
    {RuleKind::ReplaceText, " .", "."},   // 88
    {RuleKind::ReplaceText, ". .", "."},  // 89
    {RuleKind::ReplaceText, "..", "."},   // 90
    {RuleKind::ReplaceText, "- ", "-"},   // 91
    {RuleKind::ReplaceText, " -", "-"},   // 92
    {RuleKind::ReplaceText, "[ ", "["},   // 93
    {RuleKind::ReplaceText, "-[", "["},   // 94
    {RuleKind::ReplaceText, "]-", "]"},   // 95
    {RuleKind::ReplaceText, "( ", "("},   // 96
    {RuleKind::ReplaceText, "{ ", "{"},   // 97
    {RuleKind::ReplaceText, " ]", "]"},   // 98
    {RuleKind::ReplaceText, " )", ")"},   // 99
    {RuleKind::ReplaceText, " }", "}"},   // 100
    {RuleKind::ReplaceText, " / ", "/"},  // 101
    {RuleKind::ReplaceText, "--", "-"},   // 102
    {RuleKind::ReplaceText, "++", "+"},   // 103
    {RuleKind::ReplaceText, "**", "*"},   // 104
    {RuleKind::ReplaceText, "$$", "$"},   // 105
    {RuleKind::ReplaceText, "##", "#"},   // 106
    {RuleKind::ReplaceText, "%%", "%"},   // 107
    {RuleKind::ReplaceText, "^^", "^"},   // 108
    {RuleKind::ReplaceText, "&&", "&"},   // 109
    {RuleKind::ReplaceText, "!!", "!"},   // 110
    {RuleKind::ReplaceText, "/-", "/"},   // 111
    {RuleKind::ReplaceText, "-/", "/"},   // 112
    {RuleKind::ReplaceText, "//", "/"},   // 113
    {RuleKind::ReplaceText, " .", "."},   // 114
    {RuleKind::ReplaceText, ".-", "."},   // 115
    // 116-125: a digit and " OF " become the digit and "/".
    {RuleKind::ReplaceText, "1 OF ", "1/"},  // 116
    {RuleKind::ReplaceText, "2 OF ", "2/"},  // 117
    {RuleKind::ReplaceText, "3 OF ", "3/"},  // 118
    {RuleKind::ReplaceText, "4 OF ", "4/"},  // 119
    {RuleKind::ReplaceText, "5 OF ", "5/"},  // 120
    {RuleKind::ReplaceText, "6 OF ", "6/"},  // 121
    {RuleKind::ReplaceText, "7 OF ", "7/"},  // 122
    {RuleKind::ReplaceText, "8 OF ", "8/"},  // 123
    {RuleKind::ReplaceText, "9 OF ", "9/"},  // 124
    {RuleKind::ReplaceText, "0 OF ", "0/"},  // 125
    // 126-130: ordinal words.
    {RuleKind::ReplaceText, "FIRST", "1st"},   // 126
    {RuleKind::ReplaceText, "SECOND", "2nd"},  // 127
    {RuleKind::ReplaceText, "THIRD", "3rd"},   // 128
    {RuleKind::ReplaceText, "FOURTH", "4th"},  // 129
    {RuleKind::ReplaceText, "FIFTH", "5th"},   // 130
    // 131-140: number words.
    {RuleKind::ReplaceWord, "ZERO", "0 "},   // 131
    {RuleKind::ReplaceWord, "ONE", "1 "},    // 132
    {RuleKind::ReplaceWord, "TWO", "2 "},    // 133
    {RuleKind::ReplaceWord, "THREE", "3 "},  // 134
    {RuleKind::ReplaceWord, "FOUR", "4 "},   // 135
    {RuleKind::ReplaceWord, "FIVE", "5 "},   // 136
    {RuleKind::ReplaceWord, "SIX", "6 "},    // 137
    {RuleKind::ReplaceWord, "SEVEN", "7 "},  // 138
    {RuleKind::ReplaceWord, "EIGHT", "8 "},  // 139
    {RuleKind::ReplaceWord, "NINE", "9 "},   // 140
    // 141-142: two last phrases.
    {RuleKind::RemoveWord, "MUST TO HAVE", ""},  // 141
    {RuleKind::RemoveWord, "MUST HAVE", ""},     // 142
}};

/// Each rule's replacement at the start of a block of kReplacementBlock bytes, so that a cut
/// can copy a whole block, of fixed size, where the exact length would need a library call.
inline constexpr std::size_t kReplacementBlock = 16;
using ReplacementBlock = std::array<char, kReplacementBlock>;

namespace rules_internal {

constexpr std::array<ReplacementBlock, kCondenseRuleCount> MakeReplacementBlocks() {
  std::array<ReplacementBlock, kCondenseRuleCount> blocks{};
  for (std::size_t r = 0; r < kCondenseRuleCount; ++r) {
    const std::string_view replacement = CondenseRules[r].replacement;
    for (std::size_t i = 0; i < kReplacementBlock; ++i) {
      blocks[r][i] = i < replacement.size() ? replacement[i] : ' ';
    }
  }
  return blocks;
}

constexpr bool EveryReplacementFitsABlock() {
  for (const CondenseRule& rule : CondenseRules) {
    if (rule.replacement.size() > kReplacementBlock) return false;
  }
  return true;
}
static_assert(EveryReplacementFitsABlock());

}  // namespace rules_internal

inline constexpr std::array<ReplacementBlock, kCondenseRuleCount> CondenseReplacementBlocks =
    rules_internal::MakeReplacementBlocks();

}  // namespace brevor

#endif  // BREVOR_CONDENSE_RULES_CONDENSE_RULES_H_
