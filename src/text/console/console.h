// The one way text reaches the console. The sink is replaceable so tests can capture the
// exact bytes a run types.
#ifndef BREVOR_TEXT_CONSOLE_CONSOLE_H_
#define BREVOR_TEXT_CONSOLE_CONSOLE_H_

#include <string>
#include <string_view>

namespace brevor {

class Console {
 public:
  virtual ~Console() = default;
  /// Writes every byte; all of them are out by the time it returns. Never reports failure.
  virtual void Write(std::string_view bytes) = 0;
  /// True when whoever reads this console shows the meter's shade only as U+2592 in UTF-8;
  /// otherwise the shade is the single byte 0xB1.
  virtual bool ShadeInUtf8() const { return false; }
  /// A failure line (or the usage text) just typed, told once more where a job that throws the
  /// console away still sees it. By default nowhere.
  virtual void ReportFailure(std::string_view /*line*/) {}
  /// A line only for a person watching the run; a console that is a file or a pipe drops it,
  /// as by default.
  virtual void Remark(std::string_view /*line*/) {}
  /// Returns once everything typed so far is out, for a console that hands its bytes to
  /// another thread to write; one that writes at once has nothing to wait for.
  virtual void Settle() {}
};

/// Keeps everything typed, for tests.
class CapturedConsole final : public Console {
 public:
  explicit CapturedConsole(bool shade_in_utf8 = false) : shade_in_utf8_(shade_in_utf8) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  bool ShadeInUtf8() const override { return shade_in_utf8_; }
  void ReportFailure(std::string_view line) override { failures_.append(line); }
  void Remark(std::string_view line) override { remarks_.append(line); }
  const std::string& bytes() const { return bytes_; }
  /// Every failure line reported, and every remark, one after the other as given.
  const std::string& failures() const { return failures_; }
  const std::string& remarks() const { return remarks_; }
  void Clear() { bytes_.clear(); }

 private:
  bool shade_in_utf8_;
  std::string bytes_;
  std::string failures_;
  std::string remarks_;
};

/// Writes the value to the console byte for byte: no line end, no translation.
inline void TypeText(Console& console, std::string_view text) {
  if (!text.empty()) console.Write(text);
}

}  // namespace brevor

#endif  // BREVOR_TEXT_CONSOLE_CONSOLE_H_
