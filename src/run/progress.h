// The progress meter: one console line, redrawn after every input line.
#ifndef BREVOR_RUN_PROGRESS_H_
#define BREVOR_RUN_PROGRESS_H_

#include <cstdint>
#include <string>

#include "run/run_state.h"

namespace brevor {

/// Types the bar and percentage of BytesDone of BytesTotal, ended by a lone CR.
void ShowProgress(RunState& run);

/// The meter line for `done` of `total` bytes, and the same computed in the real arithmetic
/// throughout (the reference the faster integer form is checked against).
std::string MeterLine(std::int64_t done, std::int64_t total);
std::string ExactMeterLine(std::int64_t done, std::int64_t total);

/// Types the closing percentage, with blanks over what the meter left, ended by a lone CR.
void ShowFinalProgress(RunState& run);

}  // namespace brevor

#endif  // BREVOR_RUN_PROGRESS_H_
