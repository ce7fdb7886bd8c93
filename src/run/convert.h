// One conversion from the command line to the closing percentage, on whatever console and
// output sink it is given: it neither knows nor asks which thread writes them.
#ifndef BREVOR_RUN_CONVERT_H_
#define BREVOR_RUN_CONVERT_H_

#include "run/run_state.h"
#include "text/command/command_line.h"

namespace brevor {

/// The run start, the files, every line, the last entry and the end; returns the exit status.
/// Memory that runs out throws std::bad_alloc (where the process has no new-handler) up to the
/// caller, but for what comes once the output is closed whole, which fails nothing.
int Convert(RunState& run, const CommandLine& command_line);

}  // namespace brevor

#endif  // BREVOR_RUN_CONVERT_H_
