// The meter line computed in the real arithmetic throughout, step by step as the meter's
// figures are defined: the reference its faster integer form is checked against.
#ifndef BREVOR_RUN_PROGRESS_REFERENCE_H_
#define BREVOR_RUN_PROGRESS_REFERENCE_H_

#include <cstdint>
#include <string>

namespace brevor {

std::string ExactMeterLine(std::int64_t done, std::int64_t total);

}  // namespace brevor

#endif  // BREVOR_RUN_PROGRESS_REFERENCE_H_
