// What the process gets from its platform: the command tail and a console fit for a run.
#ifndef BREVOR_RUN_PLATFORM_H_
#define BREVOR_RUN_PLATFORM_H_

#include <string>

#include "run/console.h"

namespace brevor {

/// Makes standard output safe to write for the whole run, whoever reads it, and tells what
/// reads it; a write that fails, to the console or to a file, ends no run by a signal. Called
/// once, before anything is typed or opened.
StdoutTraits PrepareConsole();

/// The command tail as the user typed it after the program name.
std::string ProcessCommandTail(int argc, char** argv);

}  // namespace brevor

#endif  // BREVOR_RUN_PLATFORM_H_
