// The codes a run reports for a failed file or queue operation. The operating-system layer
// speaks them too, and hands up beside each code the system's own error number, only so that
// a person can be told the system's words for it.
#ifndef BREVOR_OS_ERROR_CODE_H_
#define BREVOR_OS_ERROR_CODE_H_

#include <cstdint>

namespace brevor {

enum ErrorCode : std::uint16_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInsufficientMemory = 8,
  kEntryNotFound = 30,
  kFileAlreadyLocked = 32,
  kRecordNotAvailable = 33,
  kFileNotOpen = 37,
  kFileAlreadyOpen = 52,
  kNoCreateAttribute = 54,
};

/// Why a call failed, where the code alone does not say it.
enum class FailureCause : std::uint8_t {
  kSystem,           // the system refused: `system` holds its error number, where it gave one
  kHeldByThisRun,    // the file is one the run holds already (its output names its input)
  kHeldElsewhere,    // another program or run holds the file
  kNotAFile,         // a listing to read that is a pipe, a device, a socket or a directory
  kQueueFull,        // more description pieces for one entry than the queue holds
  kHoldsOtherLines,  // an output to be emptied holds lines a run never writes (a listing?)
  kSizeUnknown,      // a listing whose size reads 0 though it holds bytes (/proc, say)
};

/// What a call of the file system gives: 0 on success, else the run's code for the failure
/// and what lies behind it. Reads as its code.
struct FileStatus {
  std::uint16_t code = 0;
  std::int32_t system = 0;  // errno, or GetLastError on Windows; 0 when there is none
  FailureCause cause = FailureCause::kSystem;

  constexpr FileStatus() = default;
  constexpr FileStatus(std::uint16_t error_code) : code(error_code) {}  // NOLINT: reads as one
  constexpr FileStatus(std::uint16_t error_code, std::int32_t system_error,
                       FailureCause why = FailureCause::kSystem)
      : code(error_code), system(system_error), cause(why) {}
  constexpr operator std::uint16_t() const { return code; }  // NOLINT: reads as its code
};

}  // namespace brevor

#endif  // BREVOR_OS_ERROR_CODE_H_
