// What a run tells of a failure: the line typed, and the same failure in plain words on
// standard error.
#ifndef BREVOR_RUN_FAILURE_TEXT_H_
#define BREVOR_RUN_FAILURE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/console/console.h"
#include "text/file/error_state.h"

namespace brevor {

/// A count as a person reads it: 3,760.
std::string Grouped(std::uint64_t n);

/// Why an operation failed, in plain words: the system's own, or the run's. `lines_read`: the
/// lines of the input read so far.
std::string Reason(const ErrorState& error, std::uint64_t lines_read);

/// Types `line`, and tells the failure once more on standard error as "NAME: REASON", NAME as
/// typed.
void TypeFailure(Console& console, std::string_view line, std::string_view name,
                 const ErrorState& error, std::uint64_t lines_read);

/// What memory that runs out types, and tells once more; needs no memory.
void TypeOutOfMemory(Console& console);

}  // namespace brevor

#endif  // BREVOR_RUN_FAILURE_TEXT_H_
