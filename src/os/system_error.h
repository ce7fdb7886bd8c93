// The system's own words for one of its error numbers (one source per platform).
#ifndef BREVOR_OS_SYSTEM_ERROR_H_
#define BREVOR_OS_SYSTEM_ERROR_H_

#include <cstdint>
#include <string>

namespace brevor {

/// What the system calls error `error` (errno, or GetLastError on Windows), as one line
/// without a line end: "No space left on device".
std::string SystemErrorText(std::int32_t error);

}  // namespace brevor

#endif  // BREVOR_OS_SYSTEM_ERROR_H_
