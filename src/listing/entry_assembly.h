// Everything entry assembly keeps from one line to the next: the pending entry, its queued
// pieces, the line length it is cut to and where its lines go.
#ifndef BREVOR_LISTING_ENTRY_ASSEMBLY_H_
#define BREVOR_LISTING_ENTRY_ASSEMBLY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "condense/slice/description_field.h"
#include "listing/desc_queue.h"
#include "listing/output_sink.h"
#include "text/console/console.h"
#include "text/field/fields.h"
#include "text/file/error_state.h"

namespace brevor {

struct EntryAssembly {
  /// Both must outlive the assembly; the error state is the run's, shared with the input.
  EntryAssembly(OutputSink& sink, ErrorState& error_state) : error(error_state), output(sink) {}
  EntryAssembly(const EntryAssembly&) = delete;
  EntryAssembly& operator=(const EntryAssembly&) = delete;

  ErrorState& error;
  OutputSink& output;  // takes every finished entry line
  std::int32_t LineLength = 255;
  /// Whether an entry whose description leaves nothing is written all the same, as its first
  /// columns (kept_columns), rather than left out.
  bool keep_empty = false;
  /// How many columns of the entry line an output line keeps before its description: 33 (the
  /// PCBoard layout: name, size and date) or 13 (the name layout: the name's 12 columns and a
  /// blank).
  std::size_t kept_columns = kPcboardColumns;
  static constexpr std::size_t kPcboardColumns = 33;
  static constexpr std::size_t kNameColumns = 13;
  /// The pending entry line while one is pending (blank before the first), then the output
  /// line being joined.
  OutputRecord LINE;
  std::size_t blank_from = 0;  // LINE holds only blanks from here on: nothing scans past it
  DescQueue Queue;
  DescElement DescText;

  // What became of the listing, for the person watching the run.
  std::uint64_t entries_written = 0;
  std::uint64_t entries_left_out = 0;          // no piece of their description was left
  std::uint64_t entries_kept_empty = 0;        // the same, written all the same (keep_empty)
  std::uint64_t entries_cut = 0;               // written shorter than their joined text
  std::uint64_t lines_before_first_entry = 0;  // not blank, dropped as the listing's header
  bool entry_seen = false;
};

}  // namespace brevor

#endif  // BREVOR_LISTING_ENTRY_ASSEMBLY_H_
