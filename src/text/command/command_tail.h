// The command tail within a whole command line, for platforms that hand the program the line
// as typed, its own name included.
#ifndef BREVOR_TEXT_COMMAND_COMMAND_TAIL_H_
#define BREVOR_TEXT_COMMAND_COMMAND_TAIL_H_

#include <string_view>

namespace brevor {

/// What follows the program name, found the way the system finds the name itself: a name that
/// begins with a double quote runs to the next double quote, any other to the first blank or
/// TAB. The tail keeps the separator that follows the name, so it reads as typed.
std::string_view TailAfterProgramName(std::string_view command_line);

}  // namespace brevor

#endif  // BREVOR_TEXT_COMMAND_COMMAND_TAIL_H_
