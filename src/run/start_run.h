// The first stage of every run: banner, file names, usage text and line length.
#ifndef BREVOR_RUN_START_RUN_H_
#define BREVOR_RUN_START_RUN_H_

#include "run/run_state.h"
#include "text/command/command_line.h"

namespace brevor {

/// Types the banner and takes the names and line length from the command line. Returns false
/// (after the usage text) when a file name is missing.
bool StartRun(RunState& run, const CommandLine& command_line);

}  // namespace brevor

#endif  // BREVOR_RUN_START_RUN_H_
