#include "listing/listing.h"

#include "condense/condense.h"
#include "text/text_ops.h"

namespace brevor {
namespace {

constexpr std::size_t kKeptColumns = 33;
constexpr long kSliceStart = 34;
constexpr std::size_t kSliceLength = 50;

// An entry is written only when it is pending and at least one piece was queued for it.
bool EntryPending(RunState& run) {
  return run.Queue.QueueCount(run.error) != 0 && !IsBlank(run.LINE);
}

// Keeps the first blank of each run of blanks before the last non-blank character.
void SqueezeBlanks(DescElement& text) {
  while (const std::size_t p = InString("  ", Clip(text))) {
    AssignPadded(text, Concat(Sub(text, 1, p), Left(Sub(text, static_cast<long>(p), 46), -1)));
  }
}

}  // namespace

bool IsEntryLine(const RunState& run) {
  return InString(".", Sub(run.Line, 1, 12)) != 0;
}

bool ConvertLine(RunState& run) {
  if (IsEntryLine(run)) {
    if (EntryPending(run) && !FlushEntry(run)) return false;
    AssignPadded(run.LINE, run.Line);
    run.Queue.QueueClear(run.error);
  }
  AssignPadded(run.Line, Sub(run.Line, kSliceStart, kSliceLength));
  if (IsBlank(run.Line)) return true;
  CondenseDescription(run.Line, run.console);
  if (IsBlank(run.Line)) return true;
  AssignPadded(run.DescText, run.Line);
  run.Queue.QueueAdd(run.DescText, run.error);
  return !run.error.failed();
}

bool FinishListing(RunState& run) {
  if (EntryPending(run)) return FlushEntry(run);
  return true;
}

bool FlushEntry(RunState& run) {
  const std::size_t line_length = static_cast<std::size_t>(run.LineLength);
  AssignPadded(run.LINE, Sub(run.LINE, 1, kKeptColumns));
  while (run.Queue.QueueCount(run.error) != 0) {
    run.Queue.QueueGet(1, run.DescText, run.error);
    if (run.error.failed()) break;
    run.Queue.QueueDelete(run.error);
    if (run.error.failed()) break;
    AssignPadded(run.DescText, Left(run.DescText, -1));
    SqueezeBlanks(run.DescText);
    // The gathered description loses its trailing blanks and the piece follows after one
    // blank; for the first piece Left drops that blank, so it starts in column 34.
    AssignPadded(
        run.LINE,
        Concat(Sub(run.LINE, 1, kKeptColumns),
               Left(Join(Clip(Sub(run.LINE, kSliceStart, line_length)), " ", run.DescText.view()),
                    -1)));
    if (Len(Clip(run.LINE)) > line_length) {
      AssignPadded(run.LINE, Sub(run.LINE, 1, line_length));
      break;
    }
  }
  AddLine(run.output, run.error);
  return !run.error.failed();
}

}  // namespace brevor
