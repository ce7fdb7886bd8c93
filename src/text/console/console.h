// The one way text reaches the console. The sink is replaceable so tests can capture the
// exact bytes a run types.
#ifndef BREVOR_TEXT_CONSOLE_CONSOLE_H_
#define BREVOR_TEXT_CONSOLE_CONSOLE_H_

#include <string>
#include <string_view>

#include "os/file_system.h"

namespace brevor {

/// The streams of a console, as bits of Console::StreamsInto.
enum StandardStream : unsigned {
  kStandardOutput = 1,
  kStandardError = 2,
};

class Console {
 public:
  virtual ~Console() = default;
  /// Writes every byte; all of them are out by the time it returns. Never reports failure.
  virtual void Write(std::string_view bytes) = 0;
  /// True when whoever reads this console shows the meter's shade only as U+2592 in UTF-8;
  /// otherwise the shade is the single byte 0xB1.
  virtual bool ShadeInUtf8() const { return false; }
  /// A failure (or a word of the usage) told once more, in `text` ("NAME: REASON"), where a
  /// job that throws the console away still sees it: on standard error as "brevor: " and the
  /// text and a line feed, where that is another file than the console. By default nowhere.
  virtual void ReportFailure(std::string_view /*text*/) {}
  /// A line only for a person watching the run; a console that is a file or a pipe drops it,
  /// as by default.
  virtual void Remark(std::string_view /*line*/) {}
  /// Whether Remark shows anything: a remark nobody sees need not be made.
  virtual bool TakesRemarks() const { return false; }
  /// Whether a meter line that is the one standing already is left out (a terminal's), so
  /// that one who types on its behalf may leave it out before it is handed over.
  virtual bool LeavesOutStandingLines() const { return false; }
  /// Returns once everything typed so far is out, for a console that hands its bytes to
  /// another thread to write; one that writes at once has nothing to wait for.
  virtual void WaitUntilWritten() {}
  /// Which of the streams this console writes to (kStandardOutput, kStandardError) write into
  /// the regular file `file`: a run must not type into a file it reads or writes.
  virtual unsigned StreamsInto(const FileIdentity& /*file*/) const { return 0; }
};

/// Writes the value to the console byte for byte: no line end, no translation.
inline void TypeText(Console& console, std::string_view text) {
  if (!text.empty()) console.Write(text);
}

}  // namespace brevor

#endif  // BREVOR_TEXT_CONSOLE_CONSOLE_H_
