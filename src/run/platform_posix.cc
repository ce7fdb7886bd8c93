#include <signal.h>

#include <string_view>
#include <vector>

#include "run/platform.h"
#include "text/command_line.h"

namespace brevor {

void PrepareConsole() {
  // A reader that goes away (brevor ... | head) must not end the conversion: the console
  // write then just fails, and the output file is still written to its end.
  ::signal(SIGPIPE, SIG_IGN);
}

std::string ProcessCommandTail(int argc, char** argv) {
  // The shell has already cut the words; quote them again so the tail cuts back to them.
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return CommandTailFromArguments(arguments);
}

}  // namespace brevor
