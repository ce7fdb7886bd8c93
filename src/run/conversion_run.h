// The whole conversion, from the command line to the closing percentage.
#ifndef BREVOR_RUN_CONVERSION_RUN_H_
#define BREVOR_RUN_CONVERSION_RUN_H_

#include <cstddef>
#include <string_view>

#include "os/file_system.h"
#include "text/command/command_line.h"
#include "text/console/console.h"

namespace brevor {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFailure = 1,  // a file could not be opened, or a line or piece could not be kept
  kExitUsage = 2,
};

/// What a run types when memory runs out where no error state can carry the failure: the error
/// text of code 8, as a failed queue add types it, and CR LF. Typed without allocating.
inline constexpr std::string_view kOutOfMemoryLine =
    "Insufficient Memory                                                             \r\n";
static_assert(kOutOfMemoryLine.size() == 80 + 2);
/// What standard error is told then, after "brevor: ".
inline constexpr std::string_view kOutOfMemoryText = "out of memory";
/// And the whole line standard error gets, made without allocating.
inline constexpr std::string_view kOutOfMemoryReport = "brevor: out of memory\n";

/// Who does a run's writes. On a thread of their own the reading and computing go on while
/// the console and the output file take their bytes, in the same order and with the same
/// bytes as on one thread, and the run stops at the same failure.
enum class Writing {
  kInline,     // one thread does everything, one step after the other
  kOwnThread,  // a second thread reads and computes ahead (where the build has threads)
};

/// Runs one conversion on the files of `files` and returns the process's exit status. Memory
/// that runs out (std::bad_alloc) ends it with kOutOfMemoryLine and status 1. `processors`:
/// how many the threads of kOwnThread share out; 0 for as many as the process may use.
int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files,
                  Writing writing = Writing::kInline, std::size_t processors = 0);

}  // namespace brevor

#endif  // BREVOR_RUN_CONVERSION_RUN_H_
