// Standard output of the process, as the console writes it (one source per platform).
#ifndef BREVOR_OS_STANDARD_OUTPUT_H_
#define BREVOR_OS_STANDARD_OUTPUT_H_

#include <string_view>

#include "os/file_system.h"

namespace brevor {

/// What reads standard output.
struct StdoutTraits {
  bool terminal = false;       // a person watches it: the open meter line is ended at exit
  bool shade_in_utf8 = false;  // a terminal whose character set is UTF-8
  bool stderr_apart = false;   // standard error is open and another file than standard output
  // The regular files the two streams write into, where they are regular files (a terminal, a
  // pipe or /dev/null may well be both streams and every run's too, and holds no listing).
  bool stdout_is_file = false;
  FileIdentity stdout_file;
  bool stderr_is_file = false;
  FileIdentity stderr_file;
};

/// Looked at once, when the run starts.
StdoutTraits InspectStandardOutput();

/// Writes every byte, in order. A closed or broken standard output must not end the
/// conversion: the bytes are then dropped, and false tells so.
bool WriteStandardOutput(std::string_view bytes);

/// The same for standard error.
bool WriteStandardError(std::string_view bytes);

/// Whether standard error is open and another file than standard output (a terminal shared
/// by both, or 2>&1, is the same file).
bool StandardErrorApart();

}  // namespace brevor

#endif  // BREVOR_OS_STANDARD_OUTPUT_H_
