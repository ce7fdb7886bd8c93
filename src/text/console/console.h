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

#endif  // BREVOR_TEXT_CONSOLE_CONSOLE_H_
