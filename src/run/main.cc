#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "os/process.h"
#include "os/standard_output.h"
#include "os/system_file_system.h"
#include "run/conversion_run.h"
#include "run/stdout_console.h"
#include "text/command/command_line.h"
#include "text/command/command_tail.h"
#include "text/console/console.h"

namespace {

// A build for tests may hold every run to one thread or to two (BREVOR_FORCED_THREADS names
// the Threads value), so that the built program's cases run both ways whatever their size.
#if defined(BREVOR_FORCED_THREADS)
constexpr brevor::Threads kThreads = brevor::Threads::BREVOR_FORCED_THREADS;
#else
constexpr brevor::Threads kThreads = brevor::Threads::kByListingSize;
#endif

brevor::CommandLine ParametersOf(brevor::ProcessCommandLine process) {
  // Windows hands over the line as typed, to be cut as its console cuts it; a POSIX shell has
  // cut the words already, and each is one parameter as it stands.
  if (process.as_typed) {
    return brevor::CommandLine(brevor::TailAfterProgramName(process.typed));
  }
  return brevor::CommandLine::FromArguments(std::move(process.words));
}

}  // namespace

int main(int argc, char** argv) {
  // Memory that runs out anywhere ends the run with the line of code 8 and status 1, never
  // with a signal: under a tight limit not even the exception that would report it can be
  // made. Whatever was written is in the files already.
  std::set_new_handler(brevor::EndForWantOfMemory);
  brevor::PrepareProcess();
  brevor::StdoutConsole console(brevor::InspectStandardOutput());
  const brevor::CommandLine command_line = ParametersOf(brevor::ReadProcessCommandLine(argc, argv));
  brevor::SystemFileSystem files;
  const int status = brevor::RunConversion(command_line, console, files, kThreads);
  console.Finish();
  return status;
}
