// The three rewrite procedures the condensing rules are made of, built straight from their
// steps: every search on a haystack built afresh. Each rewrites a description in place,
// matching the upper-cased description against a search text written in capitals, and repeats
// until the text is gone or an iteration limit types a warning line. The run condenses with the
// rule engine, which behaves exactly as these; they are what it is checked against.
#ifndef BREVOR_TESTING_REFERENCE_REWRITE_H_
#define BREVOR_TESTING_REFERENCE_REWRITE_H_

#include <string_view>

#include "condense/slice/description_field.h"
#include "text/console/console.h"

namespace brevor {

/// Deletes every whole-word occurrence of `word` together with the one delimiter after it.
/// A whole word has a blank or the start of the field before it and a blank, a period or the
/// end of the field after it.
void RemoveWord(std::string_view word, DescriptionField& desc, Console& console);

/// Puts `replacement` in place of every whole-word occurrence of `word` and the one delimiter
/// after it. A pass stops as soon as a search finds the word where the last one did.
void ReplaceWord(std::string_view word, std::string_view replacement, DescriptionField& desc,
                 Console& console);

/// Puts `replacement` in place of every occurrence of `text`, inside words too. The trailing
/// blanks of the field are not searched.
void ReplaceText(std::string_view text, std::string_view replacement, DescriptionField& desc,
                 Console& console);

}  // namespace brevor

#endif  // BREVOR_TESTING_REFERENCE_REWRITE_H_
