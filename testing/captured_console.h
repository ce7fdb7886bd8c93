// A console that keeps everything typed, told and remarked, for tests.
#ifndef BREVOR_TESTING_CAPTURED_CONSOLE_H_
#define BREVOR_TESTING_CAPTURED_CONSOLE_H_

#include <string>
#include <string_view>

#include "os/file_system.h"
#include "text/console/console.h"

namespace brevor {

/// The line standard error gets for a failure told in `text` ("NAME: REASON", or a word of
/// the usage): the program's name before it, a line feed after it, as Linux tools write them.
inline std::string StandardErrorLine(std::string_view text) {
  std::string line = "brevor: ";
  line.append(text);
  line.push_back('\n');
  return line;
}

/// Keeps everything typed, for tests.
class CapturedConsole final : public Console {
 public:
  explicit CapturedConsole(bool shade_in_utf8 = false) : shade_in_utf8_(shade_in_utf8) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  bool ShadeInUtf8() const override { return shade_in_utf8_; }
  void ReportFailure(std::string_view text) override { failures_ += StandardErrorLine(text); }
  void Remark(std::string_view line) override { remarks_.append(line); }
  bool TakesRemarks() const override { return true; }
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

}  // namespace brevor

#endif  // BREVOR_TESTING_CAPTURED_CONSOLE_H_
