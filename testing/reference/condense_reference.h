// The condensing of a slice done the straightforward way: the clean-up, then every rule of
// CondenseRules in order, each with the rewrite procedures as their steps are written. The
// fast engine the run uses is checked against it.
#ifndef BREVOR_TESTING_REFERENCE_CONDENSE_REFERENCE_H_
#define BREVOR_TESTING_REFERENCE_CONDENSE_REFERENCE_H_

#include "condense/slice/description_field.h"
#include "text/console/console.h"

namespace brevor {

void CondenseDescriptionReference(DescriptionField& line, Console& console);

}  // namespace brevor

#endif  // BREVOR_TESTING_REFERENCE_CONDENSE_REFERENCE_H_
