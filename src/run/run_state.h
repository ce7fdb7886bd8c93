// Every object of one conversion run. The run owns it and hands it to each stage by reference.
#ifndef BREVOR_RUN_RUN_STATE_H_
#define BREVOR_RUN_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <string>

#include "listing/desc_queue.h"
#include "run/console.h"
#include "text/error_state.h"
#include "text/fields.h"
#include "text/os_file.h"
#include "text/text_file.h"

namespace brevor {

struct RunState {
  explicit RunState(Console& console_sink)
      : console(console_sink),
        input(files, Line.data(), decltype(Line)::kCapacity, /*creatable=*/false),
        output(files, LINE.data(), decltype(LINE)::kCapacity, /*creatable=*/true) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Console& console;

  // Names as shown in messages (clipped, upper-cased, at most 63 characters) ...
  TerminatedString<64> InputName;
  TerminatedString<64> OutputName;
  // ... and as typed, which is what the files are opened by: on a file system that tells case
  // apart and allows long names, the shown form could name a different file.
  std::string InputOpenName;
  std::string OutputOpenName;
  std::int32_t LineLength = 255;

  // 64-bit so that listings beyond 4 GiB meter correctly.
  std::int64_t BytesTotal = 0;
  std::int64_t BytesDone = 0;
  // The last meter line, and the BytesDone values from `from` to before `until` it stands for
  // (of BytesTotal `total`): most input lines leave the meter as it was.
  struct MeterMemo {
    std::int64_t total = 0, from = 0, until = 0;
    std::size_t size = 0;
    std::array<char, 256> bytes;
  } meter;

  ErrorState error;
  FileSystem files;
  PaddedString<255> Line;
  PaddedString<4000> LINE;
  std::size_t LineExtent = 0;  // LINE holds only blanks from here on: nothing scans past it
  TextFile input;
  TextFile output;

  DescQueue Queue;
  DescElement DescText;
};

}  // namespace brevor

#endif  // BREVOR_RUN_RUN_STATE_H_
