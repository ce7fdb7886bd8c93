// Every object of one conversion run. The run owns it and hands each stage what it works on.
#ifndef BREVOR_RUN_RUN_STATE_H_
#define BREVOR_RUN_RUN_STATE_H_

#include <cstdint>
#include <string>

#include "condense/slice/description_field.h"
#include "listing/entry_assembly.h"
#include "listing/output_sink.h"
#include "os/file_system.h"
#include "run/importers.h"
#include "run/progress.h"
#include "text/console/console.h"
#include "text/field/fields.h"
#include "text/file/error_state.h"
#include "text/file/text_file.h"

namespace brevor {

struct RunState {
  /// All three must outlive the run: where it types, where it reads, where its lines go.
  RunState(Console& console_sink, FileSystem& file_system, OutputSink& output_sink)
      : console(console_sink),
        files(file_system),
        output(output_sink),
        input(files, Line.data(), decltype(Line)::kCapacity, /*creatable=*/false),
        entries(output, error) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Console& console;
  FileSystem& files;
  OutputSink& output;

  // Names as shown in messages (clipped, upper-cased, at most 63 characters) ...
  TerminatedString<64> InputName;
  TerminatedString<64> OutputName;
  // ... and as typed, which is what the files are opened by: on a file system that tells case
  // apart and allows long names, the shown form could name a different file.
  std::string input_path;
  std::string output_path;
  // The standard streams (kStandardOutput, kStandardError) that write into one of the two
  // files, and the first such file's name as typed: the run then opens neither.
  unsigned streams_into_files = 0;
  const std::string* file_a_stream_writes = nullptr;
  // Lines read so far, for the person told where a listing went wrong.
  std::uint64_t lines_read = 0;
  // A check of the listing (--check): it is read, and nothing is written. The line length was
  // typed, so the check tells what its cut shortens.
  bool check = false;
  bool line_length_given = false;
  // How the output's lines end (--lf, or an importer's choice), and the importer the output is
  // made for (--for), whose limits a check tells of; null when none was named.
  LineEnd line_end = LineEnd::kCrLf;
  const Importer* importer = nullptr;

  // 64-bit so that listings beyond 4 GiB meter correctly.
  std::int64_t BytesTotal = 0;
  std::int64_t BytesDone = 0;
  MeterMemo meter;

  ErrorState error;
  // The record, the input and the entries are read and written for every line: on cache lines
  // of their own, away from what a thread that writes for the run may touch.
  alignas(64) DescriptionField Line;  // the input record
  alignas(64) TextFile input;
  alignas(64) EntryAssembly entries;  // LineLength, LINE and the queue
};

}  // namespace brevor

#endif  // BREVOR_RUN_RUN_STATE_H_
