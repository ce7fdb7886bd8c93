#include "condense/condense.h"

#include "condense/engine/rule_engine.h"
#include "condense/slice/clean_up.h"

namespace brevor {

std::size_t CondenseDescription(DescriptionField& line, Console& console, std::size_t extent) {
  const std::size_t length = CleanUp(line, extent);
  if (length == 0) return 0;  // blank: the rules are not applied
  return ApplyCondenseRules(line, length, console);
}

}  // namespace brevor
