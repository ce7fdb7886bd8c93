#include "run/conversion_run.h"

#include <memory>

#include "listing/listing.h"
#include "run/progress.h"
#include "run/run_state.h"
#include "run/start_run.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

void TypeOpenError(RunState& run, std::string_view name) {
  TypeText(run.console, Join("Error Opening ", name, " ", run.error.LastErrorText.view(), "\r\n"));
}

// A failed write or queue add: the error text over the meter line, then the input is closed.
int EndWithError(RunState& run) {
  TypeText(run.console, Join(run.error.LastErrorText.view(), "\r\n"));
  CloseFile(run.input, run.error);
  return kExitFailure;
}

}  // namespace

int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files) {
  // The records are large; keep them off the stack.
  auto state = std::make_unique<RunState>(console, files);
  RunState& run = *state;
  TextFile& output = run.entries.output;

  if (!StartRun(run, command_line)) return kExitUsage;

  run.input.SetName(run.InputOpenName);
  OpenFile(run.input, kReadWriteDenyWrite, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.InputName.view());
    return kExitFailure;
  }
  run.BytesTotal = FileBytes(run.input, run.error);

  // Only the open's outcome is examined: a failed create shows through the open after it.
  output.SetName(run.OutputOpenName);
  CreateFile(output, run.error);
  OpenFile(output, kReadWriteDenyWrite, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.OutputName.view());
    return kExitFailure;
  }

  run.entries.Queue.QueueClear(run.error);
  SetToStart(run.input, run.error);
  while (true) {
    NextLine(run.input, run.error);
    if (run.error.failed()) break;  // the end of the input and a failed read end alike
    run.BytesDone += FileBytes(run.input, run.error);
    ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
    if (IsBlank(run.Line)) continue;
    if (!ConvertLine(run.entries, run.Line, run.console)) return EndWithError(run);
  }

  if (!FinishListing(run.entries)) return EndWithError(run);
  ShowFinalProgress(run.BytesDone, run.BytesTotal, run.console);
  CloseFile(run.input, run.error);
  return kExitSuccess;
}

}  // namespace brevor
