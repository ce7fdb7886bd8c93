#include "run/conversion_run.h"

#include <memory>
#include <new>

#include "condense/condense.h"
#include "listing/listing.h"
#include "run/progress.h"
#include "run/run_state.h"
#include "run/start_run.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// Typed, and told once more where failures are watched for.
void TypeFailure(Console& console, std::string_view line) {
  TypeText(console, line);
  console.ReportFailure(line);
}

void TypeOpenError(RunState& run, std::string_view name) {
  TypeFailure(run.console,
              Join("Error Opening ", name, " ", run.error.LastErrorText.view(), "\r\n"));
}

// A failed read, write or queue add: the error text over the meter line, then the input is
// closed.
int EndWithError(RunState& run) {
  TypeFailure(run.console, Join(run.error.LastErrorText.view(), "\r\n"));
  CloseFile(run.input, run.error);
  return kExitFailure;
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view more) {
  return Join(std::to_string(n), " ", n == 1 ? one : more);
}

// What the run made, for the person watching it.
std::string Summary(const RunState& run) {
  const EntryAssembly& entries = run.entries;
  return Join(Counted(entries.EntriesWritten, "entry", "entries"), " written to ",
              run.OutputName.view(), ", ", Counted(entries.EntriesLeftOut, "entry", "entries"),
              " left out for want of a description, ",
              Counted(entries.LinesBeforeFirstEntry, "line", "lines"),
              " before the first entry dropped.");
}

int Convert(RunState& run, const CommandLine& command_line) {
  switch (StartRun(run, command_line)) {
    case StartOutcome::kGoOn:
      break;
    case StartOutcome::kUsage:
      return kExitUsage;
    case StartOutcome::kAnswered:
      return kExitSuccess;
  }
  // Everything the conversion needs is made before any file is touched, so that no run that
  // runs out of memory has emptied its output.
  PrepareCondensing();

  TextFile& output = run.entries.output;
  run.input.SetName(run.InputOpenName);
  OpenFile(run.input, kReadWriteDenyWrite, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.InputName.view());
    return kExitFailure;
  }
  run.BytesTotal = FileBytes(run.input, run.error);

  output.SetName(run.OutputOpenName);
  ReserveBuffers(output, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.OutputName.view());
    return kExitFailure;
  }
  // A create that fails while the open after it succeeds (an output that may be written but
  // not emptied) would have the listing written after the old one: the create's failure is
  // the one reported then. When both fail, the open's reason tells more.
  CreateFile(output, run.error);
  const ErrorState created = run.error;
  OpenFile(output, kReadWriteDenyWrite, run.error);
  if (!run.error.failed() && created.failed()) run.error = created;
  if (run.error.failed()) {
    TypeOpenError(run, run.OutputName.view());
    return kExitFailure;
  }

  run.entries.Queue.QueueClear(run.error);
  SetToStart(run.input, run.error);
  while (true) {
    NextLine(run.input, run.error);
    if (run.error.LastErrorCode == kRecordNotAvailable) break;  // the end of the input
    // A read that failed is no end: the listing would be reported whole while it is not.
    if (run.error.failed()) return EndWithError(run);
    run.BytesDone += FileBytes(run.input, run.error);
    ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
    if (IsBlank(run.Line)) continue;
    if (!ConvertLine(run.entries, run.Line, run.console)) return EndWithError(run);
  }

  if (!FinishListing(run.entries)) return EndWithError(run);
  ShowFinalProgress(run.BytesDone, run.BytesTotal, run.console);
  CloseFile(run.input, run.error);
  run.console.Remark(Summary(run));
  return kExitSuccess;
}

}  // namespace

int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files) {
  try {
    // The records are large; keep them off the stack.
    auto state = std::make_unique<RunState>(console, files);
    return Convert(*state, command_line);
  } catch (const std::bad_alloc&) {
    TypeFailure(console, kOutOfMemoryLine);
    return kExitFailure;
  }
}

}  // namespace brevor
