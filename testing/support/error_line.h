// The console line of an error: its text fills the 80 characters of the error field, blanks
// after it, and CR LF ends the line.
#ifndef BREVOR_TESTING_SUPPORT_ERROR_LINE_H_
#define BREVOR_TESTING_SUPPORT_ERROR_LINE_H_

#include <string>
#include <string_view>

namespace brevor::testing {

inline std::string ErrorLine(std::string_view text) {
  std::string line(text);
  line.resize(80, ' ');
  return line + "\r\n";
}

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_ERROR_LINE_H_
