// The error state shared by every file and queue operation of a run.
#ifndef BREVOR_TEXT_FILE_ERROR_STATE_H_
#define BREVOR_TEXT_FILE_ERROR_STATE_H_

#include <cstdint>
#include <string_view>

#include "os/error_code.h"
#include "text/field/fields.h"

namespace brevor {

/// The text reported for a code, without the blanks that fill it to 80.
std::string_view ErrorCodeText(std::uint16_t code);

struct ErrorState {
  std::uint16_t LastErrorCode = 0;
  PaddedString<80> LastErrorText;  // all blanks while LastErrorCode is 0
  // What lies behind the failure, for the line a person is told on standard error.
  std::int32_t SystemError = 0;  // the system's error number, 0 when it gave none
  FailureCause Cause = FailureCause::kSystem;

  /// Every operation starts with this.
  void Reset();
  void Fail(std::uint16_t code);
  /// The failure of a file system call: its code, with what lies behind it.
  void Fail(const FileStatus& status);
  bool failed() const { return LastErrorCode != 0; }
};

}  // namespace brevor

#endif  // BREVOR_TEXT_FILE_ERROR_STATE_H_
