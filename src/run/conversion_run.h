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

/// Ends the process for want of memory as a run ends for it: the lines of code 8 (and on
/// standard error), status 1, and on the computing thread of a run on two threads only once
/// everything it handed over before is written. Made to be the process's new-handler: it needs
/// no memory and never returns.
[[noreturn]] void EndForWantOfMemory();

/// How many threads a run has. With two, the calling thread only writes (the console and the
/// output file) while a second one reads and computes ahead of it: the same bytes in the same
/// order as on one thread, and the run stops at the same failure.
enum class Threads {
  kOne,            // one thread does everything, one step after the other
  kTwo,            // two, where the build has threads and the process more than one processor
  kByListingSize,  // two for a listing large enough to repay the second thread, else one
};

/// Runs one conversion on the files of `files` and returns the process's exit status. Memory
/// that runs out (std::bad_alloc) ends it with kOutOfMemoryLine and status 1. `processors`:
/// how many the process may use; 0 to ask the system. A check (--check) writes nothing and
/// runs on the calling thread whatever `threads` says.
int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files,
                  Threads threads = Threads::kOne, std::size_t processors = 0);

}  // namespace brevor

#endif  // BREVOR_RUN_CONVERSION_RUN_H_
