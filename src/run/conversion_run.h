// The whole conversion, from the command line to the closing percentage.
#ifndef BREVOR_RUN_CONVERSION_RUN_H_
#define BREVOR_RUN_CONVERSION_RUN_H_

#include "os/file_system.h"
#include "text/command/command_line.h"
#include "text/console/console.h"

namespace brevor {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFailure = 1,  // a file could not be opened, or a line or piece could not be kept
  kExitUsage = 2,
};

/// Runs one conversion on the files of `files` and returns the process's exit status.
int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files);

}  // namespace brevor

#endif  // BREVOR_RUN_CONVERSION_RUN_H_
