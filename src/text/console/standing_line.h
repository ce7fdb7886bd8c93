// The meter line standing on a terminal, so that a console can leave out a meter line that is
// the one already there (a person could not tell, and drawing costs).
#ifndef BREVOR_TEXT_CONSOLE_STANDING_LINE_H_
#define BREVOR_TEXT_CONSOLE_STANDING_LINE_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace brevor {

class StandingLine {
 public:
  /// Whether `bytes`, about to be typed, are the meter line that stands already (one that
  /// ends with a lone CR, typed last); what is typed stands from now on.
  bool Repeats(std::string_view bytes) {
    if (bytes.empty()) return false;
    // A meter line ends with a lone CR and is drawn over the one before.
    const bool meter_line = bytes.back() == '\r' && bytes.size() <= standing_.size();
    if (meter_line && bytes.size() == size_ &&
        std::memcmp(bytes.data(), standing_.data(), bytes.size()) == 0) {
      return true;
    }
    size_ = meter_line ? bytes.size() : 0;
    if (meter_line) std::memcpy(standing_.data(), bytes.data(), bytes.size());
    return false;
  }
  /// Something else was written over the line (a remark): none stands.
  void Forget() { size_ = 0; }

 private:
  std::array<char, 256> standing_;
  std::size_t size_ = 0;  // 0: no meter line stands
};

}  // namespace brevor

#endif  // BREVOR_TEXT_CONSOLE_STANDING_LINE_H_
