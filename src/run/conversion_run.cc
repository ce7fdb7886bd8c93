#include "run/conversion_run.h"

#include <algorithm>
#include <cstring>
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

// A failed read, write or queue add: the error text over the meter line.
void TypeErrorText(Console& console, const ErrorState& error) {
  TypeFailure(console, Join(error.LastErrorText.view(), "\r\n"));
}

// The input is let go only once everything before is typed and written, as when the run
// writes it all itself: until then, others may not write to it.
void CloseInput(RunState& run) {
  run.console.Settle();
  CloseFile(run.input, run.error);
}

// ... and then the input is closed.
int EndWithError(RunState& run) {
  TypeErrorText(run.console, run.error);
  CloseInput(run);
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

// One line read (`bytes` consumed): through the meter and, unless it is blank, through the
// listing converter. False, with the error state set, when a write or a queue add failed.
bool TakeLine(RunState& run, std::int64_t bytes, bool blank, DescriptionField& line) {
  run.BytesDone += bytes;
  ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
  return blank || ConvertLine(run.entries, line, run.console);
}

// Every line of the input through TakeLine, one after the other. False, with the error state
// set, when a read, a write or a queue add failed.
bool ConvertLines(RunState& run) {
  while (true) {
    NextLine(run.input, run.error);
    if (run.error.LastErrorCode == kRecordNotAvailable) return true;  // the end of the input
    // A read that failed is no end: the listing would be reported whole while it is not.
    if (run.error.failed()) return false;
    if (!TakeLine(run, FileBytes(run.input, run.error), IsBlank(run.Line), run.Line)) {
      return false;
    }
  }
}

#if BREVOR_THREADS
// Reads lines into the batch until it is full or the input ends; false when it ended. `error`
// is the reading's own: the reading goes on beside the rest of the run.
bool FillBatch(RunState& run, ErrorState& error, LineBatch& batch) {
  batch.count = 0;
  batch.failure = 0;
  while (batch.count < LineBatch::kLines) {
    NextLine(run.input, error);
    if (error.LastErrorCode == kRecordNotAvailable) return false;
    if (error.failed()) {
      batch.failure = error.LastErrorCode;
      return false;
    }
    PreparedLine line;
    line.bytes = FileBytes(run.input, error);
    line.blank = IsBlank(run.Line);
    line.warned = false;
    line.length = 0;
    std::memcpy(line.head.data(), run.Line.data(), line.head.size());
    std::memcpy(line.slice.data(), run.Line.data() + kSliceStart - 1, line.slice.size());
    StoreLine(batch.lines[batch.count++], line);
  }
  return true;
}

// The same as ConvertLines, with the lines read a few batches ahead on a thread of their own
// and their slices condensed by the pool meanwhile; each line then meets the meter and the
// converter in its turn, here.
bool ConvertLinesAhead(RunState& run, CondensePool& pool) {
  // Batches the assembly is done with: their slots may be read into again.
  std::atomic<std::uint64_t> taken{0};
  std::atomic<bool> stop{false};
  std::thread reading;
  try {
    reading = std::thread([&] {
      ErrorState error;
      for (std::uint64_t seq = 0;; ++seq) {
        for (std::uint64_t seen = taken.load(std::memory_order_acquire);
             seq >= seen + CondensePool::kSlots; seen = taken.load(std::memory_order_acquire)) {
          taken.wait(seen, std::memory_order_acquire);
        }
        if (stop.load(std::memory_order_acquire)) return;
        LineBatch& batch = pool.batch(seq);
        batch.last = !FillBatch(run, error, batch);
        pool.Submit(seq);
        if (batch.last) return;
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on threads or on memory): nothing is read yet, and this
    // thread reads as a run on one thread does.
    return ConvertLines(run);
  }
  Precondensed precondensed;
  run.entries.condenser = &precondensed;
  const auto done_with = [&](std::uint64_t count, bool stopping) {
    if (stopping) stop.store(true, std::memory_order_release);
    taken.store(stopping ? count + CondensePool::kSlots : count, std::memory_order_release);
    taken.notify_one();
  };
  bool converted = true;
  // The line each turn gives the converter: its first 33 columns, then blanks. The columns
  // after them are not read but for the slice, whose piece the pool has made already.
  DescriptionField line;
  try {
    for (std::uint64_t turn = 0;; ++turn) {
      pool.Wait(turn);
      const LineBatch& batch = pool.batch(turn);
      for (std::size_t i = 0; i < batch.count && converted; ++i) {
        const PreparedLine& prepared = batch.lines[i];
        if (!prepared.blank) {
          std::memcpy(line.data(), prepared.head.data(), prepared.head.size());
          std::memset(line.data() + prepared.head.size(), ' ', DescElement::kCapacity);
          precondensed.Use(batch, i);
        }
        converted = TakeLine(run, prepared.bytes, prepared.blank, line);
      }
      if (converted && batch.failure != 0) {
        run.error.Fail(batch.failure);
        converted = false;
      }
      if (!converted || batch.last) {
        done_with(turn + 1, /*stopping=*/true);
        break;
      }
      done_with(turn + 1, /*stopping=*/false);
    }
  } catch (...) {
    done_with(0, /*stopping=*/true);
    reading.join();
    throw;
  }
  reading.join();
  return converted;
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
  // What the start typed is out before any file is touched, as when the run types it itself:
  // standard output may be one of the run's own files.
  run.console.Settle();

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
  CloseInput(run);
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
// Beside the threads that write, assemble and read. Condensing ahead pays even on two
// processors: the writing thread waits on the system much of the time, and condensing is the
// bulk of what is left (held to two processors, a run to /dev/null took a fifth less time with
// a worker than with none). There the reading thread condenses what it reads instead of a
// worker, and the assembling thread takes the rest of a batch when it gets there first: a
// thread fewer to share the two, and neither waits while the other condenses (about 7 % less
// time again).
std::size_t CondenseWorkers(std::size_t processors) {
  if (processors <= 2) return 0;
  return processors <= 3 ? 1 : std::min<std::size_t>(processors - 3, 4);
}

// What ConvertWritingOnThisThread gives when the memory the threads share cannot be had:
// nothing has happened yet.
constexpr int kNotStarted = -1;

// This thread writes; a second one does all the rest of the run, exactly as Convert does,
// with its console and its finished lines handed over through the channel.
int ConvertWritingOnThisThread(const CommandLine& command_line, Console& console, FileSystem& files,
                               std::size_t processors) {
  EventChannel channel;
  if (!channel.ready()) return kNotStarted;
  // Condensing, the bulk of the computing, is shared out where processors are left for it.
  auto pool = std::make_unique<CondensePool>(CondenseWorkers(processors));
  if (!pool->ready()) return kNotStarted;
  // The computing thread reads these for every line: on cache lines of their own, or every
  // write of this thread's nearby would take the line from it (which of this frame's objects
  // share a line shifts with any change of the code around).
  struct alignas(64) Relays {
    RelayConsole console;
    RelayEntryWriter writer;
  } relays{RelayConsole(channel, console.ShadeInUtf8()), RelayEntryWriter(channel)};
  RelayConsole& relay = relays.console;
  auto state = std::make_unique<RunState>(relay, files);
  state->entries.writer = &relays.writer;
  int computed = kExitFailure;
  std::thread computing([&] {
    computed = Guarded(relay, [&] { return Convert(*state, command_line, pool.get()); });
    channel.Finish();
  });
  bool written = false;
  try {
    ErrorState failure;
    written = WriteEvents(channel, console, state->entries.output, failure);
    if (!written) {
      // Typed before the computing thread learns of it: until then it holds the input open,
      // as a run that writes its own lines does while it types the failure.
      TypeErrorText(console, failure);
      channel.Stop();
    }
  } catch (const std::bad_alloc&) {
    channel.Stop();  // first: typing the line may want memory too, and must not leave it waiting
    TypeFailure(console, kOutOfMemoryLine);
  }
  computing.join();
  return written ? computed : kExitFailure;
}
#endif

}  // namespace

int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files,
                  Writing writing, std::size_t processors) {
#if BREVOR_THREADS
  if (processors == 0) processors = UsableProcessors();
  if (writing == Writing::kOwnThread && processors > 1) {
    try {
      const int status = Guarded(console, [&] {
        return ConvertWritingOnThisThread(command_line, console, files, processors);
      });
      if (status != kNotStarted) return status;
      // Without the memory the threads would share, this one does it all, as with no thread.
    } catch (const std::system_error&) {
      // No second thread to be had: nothing has happened yet, and this one does it all.
    }
  }
#else
  (void)writing;
  (void)processors;
#endif
  return Guarded(console, [&] { return ConvertOnThisThread(command_line, console, files); });
}

}  // namespace brevor
