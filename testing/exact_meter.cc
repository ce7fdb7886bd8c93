#include "testing/exact_meter.h"

#include <algorithm>

#include "text/number/number.h"

namespace brevor::testing {

std::string ExactMeterLine(std::int64_t done, std::int64_t total) {
  // Every step rounded toward zero: the bar with the near-integer correction of ToLong, the
  // percentage without it.
  const Real ratio = Divide(Real::FromInteger(done), Real::FromInteger(total));
  const std::int32_t bar = std::clamp(ToLong(ratio * Real::FromInteger(50)), 0, 50);
  return std::string(static_cast<std::size_t>(bar), '\xB1') + " " +
         FormatNumber(IntegerPart(ratio * Real::FromInteger(100))) + "%\r";
}

}  // namespace brevor::testing
