// Turns the lines of a DIR listing into FILES.BBS lines, one per file entry.
#ifndef BREVOR_LISTING_LISTING_H_
#define BREVOR_LISTING_LISTING_H_

#include <string_view>

#include "condense/slice/description_field.h"
#include "listing/entry_assembly.h"
#include "text/console/console.h"

namespace brevor {

/// True when the file-name area (columns 1 to 12) of the line holds a period.
bool IsEntryLine(const DescriptionField& Line);

/// Whether `record`, a line read as the input's lines are, is blank or an entry line: every
/// line a run writes is one. An output that holds nothing else is one a run may write again,
/// and may be emptied; any other line (a continuation line, a header) says it is a listing
/// that nothing could make again.
bool IsLineARunMayWrite(std::string_view record);

/// Handles one non-blank input line, which it reuses as the working field of its description
/// slice. Returns false, with the error state set, when writing the pending entry or queueing
/// the line's piece failed.
bool ConvertLine(EntryAssembly& entries, DescriptionField& Line, Console& console);

/// The line's description slice (columns 34 to 83), condensed, into `slice` (which may be the
/// line itself): the piece the line gives its entry. Returns its clipped length, 0 when
/// nothing is left.
std::size_t CondenseSlice(const DescriptionField& Line, DescriptionField& slice, Console& console);
/// Where a line's description slice stands in it.
inline constexpr long kSliceStart = 34;
inline constexpr std::size_t kSliceLength = 50;

/// Writes the pending entry at the end of the input. False when the write failed.
bool FinishListing(EntryAssembly& entries);

/// Joins the queued pieces onto the pending entry line, cuts it at LineLength and writes it.
bool FlushEntry(EntryAssembly& entries);

}  // namespace brevor

#endif  // BREVOR_LISTING_LISTING_H_
