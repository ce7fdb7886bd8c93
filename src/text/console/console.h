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

/// The line standard error gets for a failure told in `text` ("NAME: REASON", or a word of
/// the usage): the program's name before it, a line feed after it, as Linux tools write them.
inline std::string StandardErrorLine(std::string_view text) {
  std::string line = "brevor: ";
  line.append(text);
  line.push_back('\n');
  return line;
}

class Console {
 public:
  virtual ~Console() = default;
  /// Writes every byte; all of them are out by the time it returns. Never reports failure.
  virtual void Write(std::string_view bytes) = 0;
  /// True when whoever reads this console shows the meter's shade only as U+2592 in UTF-8;
  /// otherwise the shade is the single byte 0xB1.
  virtual bool ShadeInUtf8() const { return false; }
  /// A failure (or a word of the usage) told once more, in `text` ("NAME: REASON"), where a
  /// job that throws the console away still sees it: standard error, as StandardErrorLine
  /// gives it, where that is another file than the console. By default nowhere.
  virtual void ReportFailure(std::string_view /*text*/) {}
  /// A line only for a person watching the run; a console that is a file or a pipe drops it,
  /// as by default.
  virtual void Remark(std::string_view /*line*/) {}
  /// Returns once everything typed so far is out, for a console that hands its bytes to
  /// another thread to write; one that writes at once has nothing to wait for.
  virtual void Settle() {}
  /// Which of the streams this console writes to (kStandardOutput, kStandardError) write into
  /// the regular file `file`: a run must not type into a file it reads or writes.
  virtual unsigned StreamsInto(const FileIdentity& /*file*/) const { return 0; }
};

/// Keeps everything typed, for tests.
class CapturedConsole final : public Console {
 public:
  explicit CapturedConsole(bool shade_in_utf8 = false) : shade_in_utf8_(shade_in_utf8) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  bool ShadeInUtf8() const override { return shade_in_utf8_; }
  void ReportFailure(std::string_view text) override { failures_ += StandardErrorLine(text); }
  void Remark(std::string_view line) override { remarks_.append(line); }
  unsigned StreamsInto(const FileIdentity& file) const override {
    return (output_file_ == file ? kStandardOutput : 0u) |
           (error_file_ == file ? kStandardError : 0u);
  }
  const std::string& bytes() const { return bytes_; }
  /// What standard error got: every failure line reported, one after the other.
  const std::string& failures() const { return failures_; }
  /// Every remark, one after the other as given.
  const std::string& remarks() const { return remarks_; }
  void Clear() { bytes_.clear(); }
  /// Standard output, or standard error, writes into `file` from now on.
  void SetOutputFile(const FileIdentity& file) { output_file_ = file; }
  void SetErrorFile(const FileIdentity& file) { error_file_ = file; }

 private:
  bool shade_in_utf8_;
  std::string bytes_;
  std::string failures_;
  std::string remarks_;
  // No file has the identity of all ones: a console of a test writes into no file at first.
  FileIdentity output_file_{~0ull, ~0ull};
  FileIdentity error_file_{~0ull, ~0ull};
};

/// Writes the value to the console byte for byte: no line end, no translation.
inline void TypeText(Console& console, std::string_view text) {
  if (!text.empty()) console.Write(text);
}

}  // namespace brevor

#endif  // BREVOR_TEXT_CONSOLE_CONSOLE_H_
