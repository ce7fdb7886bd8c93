#include "text/file/error_state.h"

#include "text/field/text_ops.h"

namespace brevor {

std::string_view ErrorCodeText(std::uint16_t code) {
  switch (code) {
    case kFileNotFound:
      return "File Not Found";
    case kPathNotFound:
      return "Path Not Found";
    case kTooManyOpenFiles:
      return "Too Many Open Files";
    case kAccessDenied:
      return "Access Denied";
    case kInsufficientMemory:
      return "Insufficient Memory";
    case kEntryNotFound:
      return "Entry Not Found";
    case kFileAlreadyLocked:
      return "File Is Already Locked";
    case kRecordNotAvailable:
      return "Record Not Available";
    case kFileNotOpen:
      return "File Not Open";
    case kFileAlreadyOpen:
      return "File Already Open";
    case kNoCreateAttribute:
      return "No Create Attribute";
    default:
      return "Unknown Error";
  }
}

void ErrorState::Reset() {
  // The text is blank whenever the code is 0, so after a success there is nothing to undo.
  if (LastErrorCode == 0) return;
  LastErrorCode = 0;
  AssignPadded(LastErrorText, "");
  SystemError = 0;
  Cause = FailureCause::kSystem;
}

void ErrorState::Fail(std::uint16_t code) {
  Fail(FileStatus(code));
}

void ErrorState::Fail(const FileStatus& status) {
  LastErrorCode = status.code;
  // At most 79 characters of a text are used, so the 80th is always a blank.
  AssignPadded(LastErrorText, Sub(ErrorCodeText(status.code), 1, 79));
  SystemError = status.system;
  Cause = status.cause;
}

}  // namespace brevor
