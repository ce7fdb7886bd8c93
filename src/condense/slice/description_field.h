// The field every condensing step rewrites in place: the input record, holding one slice.
#ifndef BREVOR_CONDENSE_SLICE_DESCRIPTION_FIELD_H_
#define BREVOR_CONDENSE_SLICE_DESCRIPTION_FIELD_H_

#include "text/field/fields.h"

namespace brevor {

/// 255 characters at most: every hit position of a rewrite then fits in 8 bits.
using DescriptionField = PaddedString<255>;

}  // namespace brevor

#endif  // BREVOR_CONDENSE_SLICE_DESCRIPTION_FIELD_H_
