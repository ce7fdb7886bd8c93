// The first stage of every run: banner, file names, usage text and line length.
#ifndef BREVOR_RUN_START_RUN_H_
#define BREVOR_RUN_START_RUN_H_

#include "run/run_state.h"
#include "text/command/command_line.h"

namespace brevor {

enum class StartOutcome {
  kGoOn,      // the names and the line length are taken
  kUsage,     // a file name is missing; the usage text was typed
  kAnswered,  // the only word asked for the help or the version, which was typed
  kRefused,   // standard output writes into one of the files: nothing was typed to it
};

/// Types the banner and takes the names and line length from the command line. A lone help
/// word (--help, -h, -?, /?) gets the banner, the usage text and a short help; a lone version
/// word (--version, -V) gets the name and version alone. Two words or more are always names.
/// Before anything is typed, the standard streams are compared with the two files: where one
/// writes into either file, the run may open neither (run.streams_into_files says which stream).
StartOutcome StartRun(RunState& run, const CommandLine& command_line);

/// The version the build gives the program, as the banner shows it.
std::string_view ProgramVersion();

}  // namespace brevor

#endif  // BREVOR_RUN_START_RUN_H_
