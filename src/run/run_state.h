// Every object of one conversion run. The run owns it and hands each stage what it works on.
#ifndef BREVOR_RUN_RUN_STATE_H_
#define BREVOR_RUN_RUN_STATE_H_

#include <cstdint>
#include <string>

#include "condense/slice/description_field.h"
#include "listing/entry_assembly.h"
#include "os/file_system.h"
#include "run/progress.h"
#include "text/console/console.h"
#include "text/field/fields.h"
#include "text/file/error_state.h"
#include "text/file/text_file.h"

namespace brevor {

class RelayEntryWriter;

struct RunState {
  RunState(Console& console_sink, FileSystem& file_system)
      : console(console_sink),
        files(file_system),
        input(files, Line.data(), decltype(Line)::kCapacity, /*creatable=*/false),
        entries(files, error) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Console& console;
  FileSystem& files;

  // Names as shown in messages (clipped, upper-cased, at most 63 characters) ...
  TerminatedString<64> InputName;
  TerminatedString<64> OutputName;
  // ... and as typed, which is what the files are opened by: on a file system that tells case
  // apart and allows long names, the shown form could name a different file.
  std::string InputOpenName;
  std::string OutputOpenName;
  // The standard streams (kStandardOutput, kStandardError) that write into one of the two
  // files, and the first such file's name as typed: the run then opens neither.
  unsigned StreamsInFiles = 0;
  const std::string* StreamFile = nullptr;
  // Lines read so far, for the person told where a listing went wrong.
  std::uint64_t LinesRead = 0;

  // 64-bit so that listings beyond 4 GiB meter correctly.
  std::int64_t BytesTotal = 0;
  std::int64_t BytesDone = 0;
  MeterMemo meter;

  ErrorState error;
  // Where another thread writes: the output belongs to it from its creation to its close.
  RelayEntryWriter* relay = nullptr;
  // The record and the input are read for every line, and the output file is written for every
  // line on the writing thread: on cache lines of their own, or the two threads would take the
  // same cache line from each other.
  alignas(64) DescriptionField Line;  // the input record
  alignas(64) TextFile input;
  alignas(64) EntryAssembly entries;  // LineLength, LINE, the queue and the output file
};

}  // namespace brevor

#endif  // BREVOR_RUN_RUN_STATE_H_
