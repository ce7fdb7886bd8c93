// Everything entry assembly keeps from one line to the next: the pending entry, its queued
// pieces, the line length it is cut to and the output file it is written to.
#ifndef BREVOR_LISTING_ENTRY_ASSEMBLY_H_
#define BREVOR_LISTING_ENTRY_ASSEMBLY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "condense/slice/description_field.h"
#include "listing/desc_queue.h"
#include "os/file_system.h"
#include "text/console/console.h"
#include "text/field/fields.h"
#include "text/file/error_state.h"
#include "text/file/text_file.h"

namespace brevor {

/// Where finished entry lines go when they are not written to the output file at once: a run
/// that writes on another thread hands them over, in order.
class EntryWriter {
 public:
  virtual ~EntryWriter() = default;
  /// The line as AddLine would write it, without its trailing blanks and its CR LF. False, with
  /// the error state set, when it cannot be kept.
  virtual bool Write(std::string_view line, ErrorState& error) = 0;
};

/// Whether `record`, a line read as the input's lines are, is blank or an entry line: every
/// line a run writes is one. An output that holds nothing else is one a run may write again,
/// and may be emptied; any other line (a continuation line, a header) says it is a listing
/// that nothing could make again.
bool IsLineARunMayWrite(std::string_view record);

struct EntryAssembly {
  /// Both must outlive the assembly; the error state is the run's, shared with the input.
  EntryAssembly(FileSystem& files, ErrorState& error_state)
      : error(error_state), output(files, LINE.data(), decltype(LINE)::kCapacity, true) {
    output.SetLosableLines({DescriptionField::kCapacity, &IsLineARunMayWrite});
  }
  EntryAssembly(const EntryAssembly&) = delete;
  EntryAssembly& operator=(const EntryAssembly&) = delete;

  ErrorState& error;
  std::int32_t LineLength = 255;
  /// The pending entry line while one is pending (blank before the first), then the output
  /// line being joined.
  PaddedString<4000> LINE;
  std::size_t LineExtent = 0;  // LINE holds only blanks from here on: nothing scans past it
  DescQueue Queue;
  DescElement DescText;
  // When another thread writes the lines, the output file is that thread's: on cache lines of
  // its own, or every line would make the two threads take the same cache line from each other.
  alignas(64) TextFile output;                // its record is LINE
  alignas(64) EntryWriter* writer = nullptr;  // when set, it takes the lines instead of the output

  // What became of the listing, for the person watching the run.
  std::uint64_t EntriesWritten = 0;
  std::uint64_t EntriesLeftOut = 0;         // no piece of their description was left
  std::uint64_t LinesBeforeFirstEntry = 0;  // not blank, dropped as the listing's header
  bool EntrySeen = false;
};

}  // namespace brevor

#endif  // BREVOR_LISTING_ENTRY_ASSEMBLY_H_
