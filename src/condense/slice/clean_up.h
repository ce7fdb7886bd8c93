// The character clean-up every description slice gets before any rule sees it.
#ifndef BREVOR_CONDENSE_SLICE_CLEAN_UP_H_
#define BREVOR_CONDENSE_SLICE_CLEAN_UP_H_

#include <cstddef>

#include "condense/slice/description_field.h"

namespace brevor {

/// Blanks every byte outside 0x20..0x7D in a field that holds only blanks from `extent` on.
/// Returns the length of the cleaned text without its trailing blanks.
std::size_t CleanUp(DescriptionField& line, std::size_t extent = DescriptionField::kCapacity);

}  // namespace brevor

#endif  // BREVOR_CONDENSE_SLICE_CLEAN_UP_H_
