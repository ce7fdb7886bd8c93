// The meter line computed in the real arithmetic throughout, step by step as the meter's
// figures are defined: the reference its faster integer form is checked against.
#ifndef BREVOR_TESTING_EXACT_METER_H_
#define BREVOR_TESTING_EXACT_METER_H_

#include <cstdint>
#include <string>

namespace brevor::testing {

std::string ExactMeterLine(std::int64_t done, std::int64_t total);

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_EXACT_METER_H_
