// The progress meter: one console line, redrawn after every input line.
#ifndef BREVOR_RUN_PROGRESS_H_
#define BREVOR_RUN_PROGRESS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/console/console.h"

namespace brevor {

/// The last meter line, and the BytesDone values from `from` to before `until` it stands for
/// (of BytesTotal `total`): most input lines leave the meter as it was.
struct MeterMemo {
  std::int64_t total = 0, from = 0, until = 0;
  std::size_t size = 0;
  std::array<char, 256> bytes;
};

/// Types the bar and percentage of BytesDone of BytesTotal, ended by a lone CR.
void ShowProgress(MeterMemo& memo, std::int64_t BytesDone, std::int64_t BytesTotal,
                  Console& console);

/// Types the closing percentage, with blanks over what the meter left, ended by a lone CR.
void ShowFinalProgress(std::int64_t BytesDone, std::int64_t BytesTotal, Console& console);

/// The meter line for `done` of `total` bytes, with the shade as the byte 0xB1.
std::string MeterLine(std::int64_t done, std::int64_t total);

}  // namespace brevor

#endif  // BREVOR_RUN_PROGRESS_H_
