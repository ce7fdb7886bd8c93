#include "os/process.h"
#include "os/windows_api.h"

namespace brevor {

void PrepareProcess() {
  // Nothing to guard against here: a write to a closed pipe fails without ending the process.
}

ProcessCommandLine ReadProcessCommandLine(int /*argc*/, char** /*argv*/) {
  ProcessCommandLine command_line;
  command_line.as_typed = true;
  const char* line = ::GetCommandLineA();
  if (line != nullptr) command_line.typed = line;
  return command_line;
}

}  // namespace brevor
