#include <cstdint>

#include "os/process.h"
#include "os/windows_api.h"

namespace brevor {

void PrepareProcess() {
  // Nothing to guard against here: a write to a closed pipe fails without ending the process.
}

// Windows ends a process on Ctrl+C in a way of its own; nothing is held here.
WholeWrite::WholeWrite() = default;
WholeWrite::~WholeWrite() = default;

std::size_t AddressSpaceLeft() {
  return SIZE_MAX;  // no such limits here, and no second thread to decide on
}

std::size_t UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return 1;
  std::size_t count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

ProcessCommandLine ReadProcessCommandLine(int /*argc*/, char** /*argv*/) {
  ProcessCommandLine command_line;
  command_line.as_typed = true;
  const char* line = ::GetCommandLineA();
  if (line != nullptr) command_line.typed = line;
  return command_line;
}

}  // namespace brevor
