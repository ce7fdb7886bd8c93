// The console of a real run: standard output of the process, with failures told once more on
// standard error where that is another file.
#ifndef BREVOR_RUN_STDOUT_CONSOLE_H_
#define BREVOR_RUN_STDOUT_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "os/standard_output.h"
#include "text/console/console.h"
#include "text/console/standing_line.h"

namespace brevor {

class StdoutConsole final : public Console {
 public:
  explicit StdoutConsole(StdoutTraits traits = {}) : traits_(traits) {}
  void Write(std::string_view bytes) override;
  bool ShadeInUtf8() const override { return traits_.shade_in_utf8; }
  /// "brevor: ", the text and a line feed on standard error, unless that is the file standard
  /// output writes to (a terminal, 2>&1).
  void ReportFailure(std::string_view text) override;
  /// On a terminal only, on a line of its own after whatever the run left. Needs no memory.
  void Remark(std::string_view line) override;
  bool TakesRemarks() const override { return traits_.terminal; }
  bool LeavesOutStandingLines() const override { return traits_.terminal; }

  unsigned StreamsInto(const FileIdentity& file) const override;

  /// At exit: a meter line left open on a terminal gets its line feed, so the shell's prompt
  /// does not overwrite the final percentage. Files and pipes get nothing.
  void Finish();

 private:
  StdoutTraits traits_;
  char last_byte_ = '\n';
  // On a terminal: the meter line standing on the screen, not drawn over itself again.
  StandingLine standing_;
};

}  // namespace brevor

#endif  // BREVOR_RUN_STDOUT_CONSOLE_H_
