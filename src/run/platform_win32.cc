#include "run/platform.h"
#include "text/command_tail.h"
#include "text/windows_api.h"

namespace brevor {

StdoutTraits PrepareConsole() {
  // Nothing to guard against here: a write to a closed pipe fails without ending the process.
  StdoutTraits traits;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  traits.terminal = out != nullptr && out != INVALID_HANDLE_VALUE &&
                    ::GetFileType(out) == FILE_TYPE_CHAR && ::GetConsoleMode(out, &mode) != 0;
  // The console shows 0xB1 as the shade in its OEM code page; switched to UTF-8 it would not.
  traits.shade_in_utf8 = traits.terminal && ::GetConsoleOutputCP() == CP_UTF8;
  return traits;
}

std::string ProcessCommandTail(int /*argc*/, char** /*argv*/) {
  // The run library has cut argv by rules of its own; the raw line is what the user typed.
  const char* line = ::GetCommandLineA();
  return std::string(TailAfterProgramName(line != nullptr ? line : ""));
}

}  // namespace brevor
