#include "run/convert.h"

#include <new>
#include <string>

#include "listing/listing.h"
#include "run/conversion_run.h"
#include "run/failure_text.h"
#include "run/progress.h"
#include "run/start_run.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

void TypeFailure(RunState& run, std::string_view line, std::string_view name) {
  TypeFailure(run.console, line, name, run.error, run.lines_read);
}

void TypeOpenError(RunState& run, std::string_view shown, const std::string& name) {
  TypeFailure(run, Join("Error Opening ", shown, " ", run.error.LastErrorText.view(), "\r\n"),
              name);
}

// The input is let go only once everything before is typed and written, as when the run
// writes it all itself: until then, others may not write to it.
void CloseInput(RunState& run) {
  run.console.WaitUntilWritten();
  CloseFile(run.input, run.error);
}

// A failed read, write or queue add of the file `name`: the error text over the meter line,
// and then the input is closed.
int EndWithError(RunState& run, const std::string& name) {
  TypeFailure(run, Join(run.error.LastErrorText.view(), "\r\n"), name);
  CloseInput(run);
  return kExitFailure;
}

// The file a failed ConvertLine or FinishListing could not go on with: the queue holds the
// input's pieces, every other failure is a line that could not be written.
const std::string& FailedFile(const RunState& run) {
  return run.error.LastErrorCode == kInsufficientMemory ? run.input_path : run.output_path;
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view more) {
  return Join(Grouped(n), " ", n == 1 ? one : more);
}

// What the run made, for the person watching it: two lines that fit a terminal of 80
// columns.
std::string Summary(const RunState& run) {
  const EntryAssembly& entries = run.entries;
  return Join(Counted(entries.entries_written, "entry", "entries"), " written, ",
              Counted(entries.entries_left_out, "entry", "entries"),
              " left out for want of a description.\n",
              Counted(entries.lines_before_first_entry, "line", "lines"),
              " before the first entry dropped.");
}

// The line just read (`bytes` consumed): through the meter and, unless it is blank, through
// the listing converter. False, with the error state set, when a write or a queue add failed.
bool TakeLine(RunState& run, std::int64_t bytes) {
  ++run.lines_read;
  run.BytesDone += bytes;
  ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
  return IsBlank(run.Line) || ConvertLine(run.entries, run.Line, run.console);
}

// Every line of the input through TakeLine, one after the other. Null when all were taken;
// otherwise the name of the file a read, a write or a queue add failed on, with the error
// state set.
const std::string* TakeEveryLine(RunState& run) {
  while (true) {
    NextLine(run.input, run.error);
    if (run.error.LastErrorCode == kRecordNotAvailable) return nullptr;  // the end of the input
    // A read that failed is no end: the listing would be reported whole while it is not.
    if (run.error.failed()) return &run.input_path;
    if (!TakeLine(run, FileBytes(run.input, run.error))) {
      return &FailedFile(run);
    }
  }
}

// The output is closed and whole: nothing from here on fails the run. Memory that runs out
// leaves the closing percentage or the summary untyped, and nothing else.
void FinishComplete(RunState& run) {
  const std::new_handler ending = std::set_new_handler(nullptr);
  try {
    ShowFinalProgress(run.BytesDone, run.BytesTotal, run.console);
  } catch (const std::bad_alloc&) {
  }
  CloseInput(run);
  if (run.console.TakesRemarks()) {
    try {
      run.console.Remark(Summary(run));
    } catch (const std::bad_alloc&) {
    }
  }
  std::set_new_handler(ending);
}

}  // namespace

int Convert(RunState& run, const CommandLine& command_line) {
  if (const int status = StatusAtStart(StartRun(run, command_line)); status != kGoesOn) {
    return status;
  }
  if (run.streams_into_files != 0) {
    // Standard error writes into one of the files: the run opens neither, and tells why on
    // standard output alone.
    run.error.Fail(kAccessDenied);
    const bool input = run.file_a_stream_writes == &run.input_path;
    TypeText(run.console, Join("Error Opening ", (input ? run.InputName : run.OutputName).view(),
                               " ", run.error.LastErrorText.view(), "\r\n"));
    return kExitFailure;
  }
  // What the start typed is out before any file is touched, as when the run types it itself.
  run.console.WaitUntilWritten();

  run.input.SetName(run.input_path);
  OpenFile(run.input, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.InputName.view(), run.input_path);
    return kExitFailure;
  }
  run.BytesTotal = FileBytes(run.input, run.error);

  // Created, emptied and opened at once, and held from before its first byte is lost until
  // the run closes it: nobody can take it in between.
  run.output.Create(run.output_path, run.line_end, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.OutputName.view(), run.output_path);
    return kExitFailure;
  }

  run.entries.Queue.QueueClear(run.error);
  SetToStart(run.input, run.error);
  if (const std::string* failed = TakeEveryLine(run)) return EndWithError(run, *failed);

  if (!FinishListing(run.entries)) return EndWithError(run, run.output_path);
  // A close that fails may have lost the last lines (network file systems report write errors
  // there): the run ends as after a failed write.
  if (!run.output.Close(run.error)) return EndWithError(run, run.output_path);
  FinishComplete(run);
  return kExitSuccess;
}

}  // namespace brevor
