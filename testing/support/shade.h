// The console bytes a UTF-8 terminal gets: every shade byte 0xB1 as U+2592.
#ifndef BREVOR_TESTING_SUPPORT_SHADE_H_
#define BREVOR_TESTING_SUPPORT_SHADE_H_

#include <string>
#include <string_view>

namespace brevor::testing {

inline std::string WithUtf8Shade(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\xB1') {
      out += "\xE2\x96\x92";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_SHADE_H_
