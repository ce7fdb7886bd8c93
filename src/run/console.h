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
};

/// Standard output of the process (one per platform layer).
class StdoutConsole final : public Console {
 public:
  void Write(std::string_view bytes) override;
};

/// Keeps everything typed, for tests.
class CapturedConsole final : public Console {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

/// Writes the value to the console byte for byte: no line end, no translation.
inline void TypeText(Console& console, std::string_view text) {
  if (!text.empty()) console.Write(text);
}

}  // namespace brevor

#endif  // BREVOR_RUN_CONSOLE_H_
