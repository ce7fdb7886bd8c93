#include "text/command/command_tail.h"

namespace brevor {

std::string_view TailAfterProgramName(std::string_view command_line) {
  if (!command_line.empty() && command_line.front() == '"') {
    // No quote doubling here: the name ends at the very next quote, and so does the tail's
    // start. A name that is never closed leaves no tail.
    const std::size_t close = command_line.find('"', 1);
    if (close == std::string_view::npos) return {};
    return command_line.substr(close + 1);
  }
  const std::size_t end = command_line.find_first_of(" \t");
  if (end == std::string_view::npos) return {};
  return command_line.substr(end);
}

}  // namespace brevor
