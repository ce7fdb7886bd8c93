#include "run/conversion_run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>
#if BREVOR_THREADS
#include <thread>
#endif

#include "condense/condense.h"
#include "listing/listing.h"
#include "os/process.h"
#if BREVOR_THREADS
#include "run/pipeline/condense_pool.h"
#include "run/pipeline/event_channel.h"
#include "run/pipeline/relay.h"
#endif
#include "run/progress.h"
#include "run/run_state.h"
#include "run/start_run.h"
#include "text/field/text_ops.h"

namespace brevor {

class CondensePool;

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

// Every line of the input through the meter and the listing converter, one after the other.
// False, with the error state set, when a read, a write or a queue add failed.
bool ConvertLines(RunState& run) {
  while (true) {
    NextLine(run.input, run.error);
    if (run.error.LastErrorCode == kRecordNotAvailable) return true;  // the end of the input
    // A read that failed is no end: the listing would be reported whole while it is not.
    if (run.error.failed()) return false;
    run.BytesDone += FileBytes(run.input, run.error);
    ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
    if (IsBlank(run.Line)) continue;
    if (!ConvertLine(run.entries, run.Line, run.console)) return false;
  }
}

#if BREVOR_THREADS
// Reads lines into the batch until it is full or the input ends; false when it ended.
bool FillBatch(RunState& run, LineBatch& batch) {
  batch.count = 0;
  batch.failure = 0;
  while (batch.count < LineBatch::kLines) {
    NextLine(run.input, run.error);
    if (run.error.LastErrorCode == kRecordNotAvailable) return false;
    if (run.error.failed()) {
      batch.failure = run.error.LastErrorCode;
      return false;
    }
    batch.bytes[batch.count] = FileBytes(run.input, run.error);
    batch.records[batch.count] = run.Line;
    ++batch.count;
  }
  return true;
}

// The same as ConvertLines, with the lines read a few batches ahead and their slices condensed
// by the pool meanwhile; each line then meets the meter and the converter in its turn.
bool ConvertLinesAhead(RunState& run, CondensePool& pool) {
  Precondensed precondensed;
  run.entries.condenser = &precondensed;
  std::uint64_t filled = 0;
  bool more = true;
  for (; more && filled < CondensePool::kSlots; ++filled) {
    more = FillBatch(run, pool.batch(filled));
    pool.Submit(filled);
  }
  for (std::uint64_t turn = 0; turn < filled; ++turn) {
    pool.Wait(turn);
    const LineBatch& batch = pool.batch(turn);
    for (std::size_t i = 0; i < batch.count; ++i) {
      run.BytesDone += batch.bytes[i];
      ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
      if (IsBlank(batch.records[i])) continue;
      run.Line = batch.records[i];
      precondensed.Use(batch, i);
      if (!ConvertLine(run.entries, run.Line, run.console)) return false;
    }
    if (batch.failure != 0) {
      run.error.Fail(batch.failure);
      return false;
    }
    if (more) {  // into the slot just taken
      more = FillBatch(run, pool.batch(filled));
      pool.Submit(filled++);
    }
  }
  return true;
}
#endif

int Convert(RunState& run, const CommandLine& command_line, CondensePool* pool) {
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
#if BREVOR_THREADS
  const bool converted = pool != nullptr ? ConvertLinesAhead(run, *pool) : ConvertLines(run);
#else
  (void)pool;
  const bool converted = ConvertLines(run);
#endif
  if (!converted) return EndWithError(run);

  if (!FinishListing(run.entries)) return EndWithError(run);
  ShowFinalProgress(run.BytesDone, run.BytesTotal, run.console);
  CloseFile(run.input, run.error);
  run.console.Remark(Summary(run));
  return kExitSuccess;
}

// Memory that runs out ends the run with its line.
template <typename Body>
int Guarded(Console& console, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    TypeFailure(console, kOutOfMemoryLine);
    return kExitFailure;
  }
}

int ConvertOnThisThread(const CommandLine& command_line, Console& console, FileSystem& files) {
  // The records are large; keep them off the stack.
  auto state = std::make_unique<RunState>(console, files);
  return Convert(*state, command_line, nullptr);
}

#if BREVOR_THREADS
// Beside the thread that writes and the one that reads and assembles.
std::size_t CondenseWorkers(std::size_t processors) {
  return processors <= 2 ? 0 : std::min<std::size_t>(processors - 2, 4);
}

// This thread writes; a second one does all the rest of the run, exactly as Convert does,
// with its console and its finished lines handed over through the channel.
int ConvertWritingOnThisThread(const CommandLine& command_line, Console& console,
                               FileSystem& files) {
  EventChannel channel;
  RelayConsole relay(channel, console.ShadeInUtf8());
  RelayEntryWriter writer(channel);
  auto state = std::make_unique<RunState>(relay, files);
  state->entries.writer = &writer;
  // Condensing, the bulk of the computing, is shared out where processors are left for it.
  const std::size_t workers = CondenseWorkers(UsableProcessors());
  std::unique_ptr<CondensePool> pool;
  if (workers > 0) pool = std::make_unique<CondensePool>(workers);
  int computed = kExitFailure;
  std::thread computing([&] {
    computed = Guarded(relay, [&] { return Convert(*state, command_line, pool.get()); });
    channel.Finish();
  });
  bool written = false;
  try {
    written = WriteEvents(channel, console, state->entries.output);
  } catch (const std::bad_alloc&) {
    channel.Stop();
    TypeFailure(console, kOutOfMemoryLine);
  }
  computing.join();
  return written ? computed : kExitFailure;
}
#endif

}  // namespace

int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files,
                  Writing writing) {
#if BREVOR_THREADS
  if (writing == Writing::kOwnThread && UsableProcessors() > 1) {
    try {
      return Guarded(console,
                     [&] { return ConvertWritingOnThisThread(command_line, console, files); });
    } catch (const std::system_error&) {
      // No second thread to be had: nothing has happened yet, and this one does it all.
    }
  }
#else
  (void)writing;
#endif
  return Guarded(console, [&] { return ConvertOnThisThread(command_line, console, files); });
}

}  // namespace brevor
