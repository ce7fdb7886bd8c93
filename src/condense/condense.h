// Shortens one description slice so more of a file's description fits on its output line.
#ifndef BREVOR_CONDENSE_CONDENSE_H_
#define BREVOR_CONDENSE_CONDENSE_H_

#include <cstddef>

#include "condense/slice/description_field.h"
#include "text/console/console.h"

namespace brevor {

/// Blanks every byte outside 0x20..0x7D, then, unless that leaves the line blank, applies
/// every rule of CondenseRules in order, once. The line is rewritten in place. `extent`: the
/// line holds only blanks from there on (a hint that saves a scan). Returns the length of the
/// condensed text without its trailing blanks: 0 when the line is left blank.
std::size_t CondenseDescription(DescriptionField& line, Console& console,
                                std::size_t extent = DescriptionField::kCapacity);

}  // namespace brevor

#endif  // BREVOR_CONDENSE_CONDENSE_H_
