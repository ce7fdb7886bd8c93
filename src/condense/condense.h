// Shortens one description slice so more of a file's description fits on its output line.
#ifndef BREVOR_CONDENSE_CONDENSE_H_
#define BREVOR_CONDENSE_CONDENSE_H_

#include <cstddef>

#include "condense/rewrite.h"
#include "run/console.h"

namespace brevor {

/// Blanks every byte outside 0x20..0x7D, then, unless that leaves the line blank, applies
/// every rule of CondenseRules in order, once. The line is rewritten in place.
void CondenseDescription(DescriptionField& line, Console& console);
/// The same for a line known to hold only blanks from `extent` on. Returns the length of the
/// condensed text without its trailing blanks: 0 when the line is left blank.
std::size_t CondenseDescription(DescriptionField& line, Console& console, std::size_t extent);

/// The same, walking the table with the straightforward rewrite procedures. It is the
/// reference the fast rule engine is checked against.
void CondenseDescriptionReference(DescriptionField& line, Console& console);

}  // namespace brevor

#endif  // BREVOR_CONDENSE_CONDENSE_H_
