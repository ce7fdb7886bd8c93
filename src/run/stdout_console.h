// The console of a real run: standard output of the process.
#ifndef BREVOR_RUN_STDOUT_CONSOLE_H_
#define BREVOR_RUN_STDOUT_CONSOLE_H_

#include <string_view>

#include "os/standard_output.h"
#include "text/console/console.h"

namespace brevor {

class StdoutConsole final : public Console {
 public:
  explicit StdoutConsole(StdoutTraits traits = {}) : traits_(traits) {}
  void Write(std::string_view bytes) override;
  bool ShadeInUtf8() const override { return traits_.shade_in_utf8; }

  /// At exit: a meter line left open on a terminal gets its line feed, so the shell's prompt
  /// does not overwrite the final percentage. Files and pipes get nothing.
  void Finish();

 private:
  StdoutTraits traits_;
  char last_byte_ = '\n';
};

}  // namespace brevor

#endif  // BREVOR_RUN_STDOUT_CONSOLE_H_
