#include "run/stdout_console.h"

namespace brevor {

void StdoutConsole::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  last_byte_ = bytes.back();
  // A standard output that is gone loses what is typed; the conversion goes on.
  (void)WriteStandardOutput(bytes);
}

void StdoutConsole::Finish() {
  if (traits_.terminal && last_byte_ == '\r') Write("\n");
}

}  // namespace brevor
