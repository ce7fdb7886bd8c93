// The codes a run reports for a failed file or queue operation. The operating-system layer
// speaks them too, so that no system error number travels further up than this floor.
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

}  // namespace brevor

#endif  // BREVOR_OS_ERROR_CODE_H_
