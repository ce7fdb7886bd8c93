// Turns the lines of a DIR listing into FILES.BBS lines, one per file entry.
#ifndef BREVOR_LISTING_LISTING_H_
#define BREVOR_LISTING_LISTING_H_

#include "run/run_state.h"

namespace brevor {

/// True when the file-name area (columns 1 to 12) of Line holds a period.
bool IsEntryLine(const RunState& run);

/// Handles one non-blank input line in Line. Returns false, with the error state set, when
/// writing the pending entry or queueing the line's piece failed.
bool ConvertLine(RunState& run);

/// Writes the pending entry at the end of the input. False when the write failed.
bool FinishListing(RunState& run);

/// Joins the queued pieces onto the pending entry line, cuts it at LineLength and writes it.
bool FlushEntry(RunState& run);

}  // namespace brevor

#endif  // BREVOR_LISTING_LISTING_H_
