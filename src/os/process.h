// The start of the process: what the platform hands the program, and making the process safe
// to run (one source per platform).
#ifndef BREVOR_OS_PROCESS_H_
#define BREVOR_OS_PROCESS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brevor {

/// Makes the standard streams safe to write for the whole run, whoever reads them; a write
/// that fails, to the console or to a file, ends no run by a signal. Called once, before
/// anything is typed or opened.
void PrepareProcess();

/// Held around a write that must land whole (a line of the output file). What would end the
/// process from outside (on POSIX a signal: an interrupt, a hang-up, a termination request, a
/// timer's, a user's, a real-time one; on Windows Ctrl+C, Ctrl+Break, the console closed, a
/// logoff or a shutdown), whichever thread takes it, then waits until the write is done; at any
/// other moment it ends the process at once, and no such write begins any more. Without it the
/// system may cut a write to a file short at a page, and the listing would end in half a line.
/// PrepareProcess sets this up; one write at a time.
class WholeWrite {
 public:
  WholeWrite();
  ~WholeWrite();
  WholeWrite(const WholeWrite&) = delete;
  WholeWrite& operator=(const WholeWrite&) = delete;
};

/// The command line as the platform hands it over.
struct ProcessCommandLine {
  /// Whether `typed` holds the whole line as the user typed it, program name included (Windows
  /// keeps it; the run library's own cutting of it is not the console's).
  bool as_typed = false;
  std::string typed;
  /// Otherwise the words the shell already cut, without the program name.
  std::vector<std::string> words;
};
ProcessCommandLine ReadProcessCommandLine(int argc, char** argv);

/// How much more address space the process may map under its limits (ulimit -v and -d), or
/// SIZE_MAX where none is set.
std::size_t AddressSpaceLeft();

/// How many processors this process may run on (its affinity, as taskset sets it); at least 1.
std::size_t UsableProcessors();

}  // namespace brevor

#endif  // BREVOR_OS_PROCESS_H_
