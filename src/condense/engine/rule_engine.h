// The rule table applied fast: one automaton pass tells which few rules a slice can meet, and
// only those run, on a WorkingText whose search index the automaton's states keep up to date.
#ifndef BREVOR_CONDENSE_ENGINE_RULE_ENGINE_H_
#define BREVOR_CONDENSE_ENGINE_RULE_ENGINE_H_

#include <cstddef>

#include "condense/slice/description_field.h"
#include "text/console/console.h"

namespace brevor {

/// Applies every rule of CondenseRules, in order, to a field whose text is `length` bytes long
/// without its trailing blanks (not 0), with only blanks after it. Returns the length of the
/// result without its trailing blanks.
std::size_t ApplyCondenseRules(DescriptionField& line, std::size_t length, Console& console);

}  // namespace brevor

#endif  // BREVOR_CONDENSE_ENGINE_RULE_ENGINE_H_
