// The one way text reaches the console. The sink is replaceable so tests can capture the
// exact bytes a run types.
#ifndef BREVOR_RUN_CONSOLE_H_
#define BREVOR_RUN_CONSOLE_H_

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
};

/// What the platform found out about standard output when the run started.
struct StdoutTraits {
  bool terminal = false;       // a person watches it: the open meter line is ended at exit
  bool shade_in_utf8 = false;  // a terminal whose character set is UTF-8
};

/// Standard output of the process (one per platform layer).
class StdoutConsole final : public Console {
 public:
  explicit StdoutConsole(StdoutTraits traits = {}) : traits_(traits) {}
  void Write(std::string_view bytes) override;
  bool ShadeInUtf8() const override { return traits_.shade_in_utf8; }

  /// At exit: a meter line left open on a terminal gets its line feed, so the shell's prompt
  /// does not overwrite the final percentage. Files and pipes get nothing.
  void Finish() {
    if (traits_.terminal && last_byte_ == '\r') Write("\n");
  }

 private:
  StdoutTraits traits_;
  char last_byte_ = '\n';  // kept by Write wherever the platform can be a terminal
};

/// Keeps everything typed, for tests.
class CapturedConsole final : public Console {
 public:
  explicit CapturedConsole(bool shade_in_utf8 = false) : shade_in_utf8_(shade_in_utf8) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  bool ShadeInUtf8() const override { return shade_in_utf8_; }
  const std::string& bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  bool shade_in_utf8_;
  std::string bytes_;
};

/// Writes the value to the console byte for byte: no line end, no translation.
inline void TypeText(Console& console, std::string_view text) {
  if (!text.empty()) console.Write(text);
}

}  // namespace brevor

#endif  // BREVOR_RUN_CONSOLE_H_
