#include "run/conversion_run.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#if BREVOR_THREADS
#include <thread>
#endif

#include "condense/condense.h"
#include "listing/listing.h"
#include "os/process.h"
#include "os/system_error.h"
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

// A count as a person reads it: 3,760.
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Why an operation failed, in plain words: the system's own, or the run's. `lines_read`: the
// lines of the input read so far.
std::string Reason(const ErrorState& error, std::uint64_t lines_read) {
  switch (error.Cause) {
    case FailureCause::kHeldByThisRun:
      return "the output is the input";
    case FailureCause::kHeldElsewhere:
      return "held by another program or run";
    case FailureCause::kNotAFile:
      if (error.SystemError != 0) return SystemErrorText(error.SystemError);
      return "not a regular file; the listing to read must be a file";
    case FailureCause::kQueueFull:
      return Join("more than 65,535 description lines for one entry, at input line ",
                  Grouped(lines_read));
    case FailureCause::kSystem:
      break;
  }
  if (error.SystemError != 0) return SystemErrorText(error.SystemError);
  if (error.LastErrorCode == kInsufficientMemory) return std::string(kOutOfMemoryText);
  return std::string(ErrorCodeText(error.LastErrorCode));
}

// Typed, and told once more on standard error as "NAME: REASON", NAME as typed.
void TypeFailure(Console& console, std::string_view line, std::string_view name,
                 const ErrorState& error, std::uint64_t lines_read) {
  TypeText(console, line);
  console.ReportFailure(Join(name, ": ", Reason(error, lines_read)));
}

void TypeFailure(RunState& run, std::string_view line, std::string_view name) {
  TypeFailure(run.console, line, name, run.error, run.LinesRead);
}

void TypeOpenError(RunState& run, std::string_view shown, const std::string& name) {
  TypeFailure(run, Join("Error Opening ", shown, " ", run.error.LastErrorText.view(), "\r\n"),
              name);
}

// The input is let go only once everything before is typed and written, as when the run
// writes it all itself: until then, others may not write to it.
void CloseInput(RunState& run) {
  run.console.Settle();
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
  return run.error.LastErrorCode == kInsufficientMemory ? run.InputOpenName : run.OutputOpenName;
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view more) {
  return Join(Grouped(n), " ", n == 1 ? one : more);
}

// What the run made, for the person watching it: two lines that fit a terminal of 80
// columns.
std::string Summary(const RunState& run) {
  const EntryAssembly& entries = run.entries;
  return Join(
      Counted(entries.EntriesWritten, "entry", "entries"), " written, ",
      Counted(entries.EntriesLeftOut, "entry", "entries"), " left out for want of a description.\n",
      Counted(entries.LinesBeforeFirstEntry, "line", "lines"), " before the first entry dropped.");
}

// One line read (`bytes` consumed): through the meter and, unless it is blank, through the
// listing converter. False, with the error state set, when a write or a queue add failed.
bool TakeLine(RunState& run, std::int64_t bytes, bool blank, DescriptionField& line) {
  ++run.LinesRead;
  run.BytesDone += bytes;
  ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
  return blank || ConvertLine(run.entries, line, run.console);
}

// Every line of the input through TakeLine, one after the other. Null when all were taken;
// otherwise the name of the file a read, a write or a queue add failed on, with the error
// state set.
const std::string* ConvertLines(RunState& run) {
  while (true) {
    NextLine(run.input, run.error);
    if (run.error.LastErrorCode == kRecordNotAvailable) return nullptr;  // the end of the input
    // A read that failed is no end: the listing would be reported whole while it is not.
    if (run.error.failed()) return &run.InputOpenName;
    if (!TakeLine(run, FileBytes(run.input, run.error), IsBlank(run.Line), run.Line)) {
      return &FailedFile(run);
    }
  }
}

#if BREVOR_THREADS
// Reads lines into the batch until it is full or the input ends; false when it ended. `error`
// is the reading's own: the reading goes on beside the rest of the run.
bool FillBatch(RunState& run, ErrorState& error, LineBatch& batch) {
  batch.count = 0;
  batch.failure = {};
  while (batch.count < LineBatch::kLines) {
    NextLine(run.input, error);
    if (error.LastErrorCode == kRecordNotAvailable) return false;
    if (error.failed()) {
      batch.failure = {error.LastErrorCode, error.SystemError, error.Cause};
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
const std::string* ConvertLinesAhead(RunState& run, CondensePool& pool) {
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
  const std::string* failed = nullptr;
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
        if (!converted) failed = &FailedFile(run);
      }
      if (converted && batch.failure.code != 0) {
        run.error.Fail(batch.failure);
        converted = false;
        failed = &run.InputOpenName;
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
  return failed;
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
    case StartOutcome::kRefused:
      return kExitFailure;
  }
  if (run.StreamsInFiles != 0) {
    // Standard error writes into one of the files: the run opens neither, and tells why on
    // standard output alone.
    run.error.Fail(kAccessDenied);
    const bool input = run.StreamFile == &run.InputOpenName;
    TypeText(run.console, Join("Error Opening ", (input ? run.InputName : run.OutputName).view(),
                               " ", run.error.LastErrorText.view(), "\r\n"));
    return kExitFailure;
  }
  // Everything the conversion needs is made before any file is touched, so that no run that
  // runs out of memory has emptied its output.
  PrepareCondensing();
  // What the start typed is out before any file is touched, as when the run types it itself.
  run.console.Settle();

  TextFile& output = run.entries.output;
  run.input.SetName(run.InputOpenName);
  OpenFile(run.input, kReadWriteDenyWrite, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.InputName.view(), run.InputOpenName);
    return kExitFailure;
  }
  run.BytesTotal = FileBytes(run.input, run.error);

  // Created, emptied and opened at once, and held from before its first byte is lost until
  // the run closes it: nobody can take it in between.
  output.SetName(run.OutputOpenName);
  CreateFile(output, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.OutputName.view(), run.OutputOpenName);
    return kExitFailure;
  }

  run.entries.Queue.QueueClear(run.error);
  SetToStart(run.input, run.error);
#if BREVOR_THREADS
  const std::string* failed = pool != nullptr ? ConvertLinesAhead(run, *pool) : ConvertLines(run);
#else
  (void)pool;
  const std::string* failed = ConvertLines(run);
#endif
  if (failed != nullptr) return EndWithError(run, *failed);

  if (!FinishListing(run.entries)) return EndWithError(run, run.OutputOpenName);
  // A close that fails may have lost the last lines (network file systems report write errors
  // there): the run ends as after a failed write.
  run.console.Settle();
  CloseFile(output, run.error);
  if (run.error.failed()) {
    run.error.Fail(FileStatus(kAccessDenied, run.error.SystemError));
    return EndWithError(run, run.OutputOpenName);
  }
  ShowFinalProgress(run.BytesDone, run.BytesTotal, run.console);
  CloseInput(run);
  run.console.Remark(Summary(run));
  return kExitSuccess;
}

// What memory that runs out types, and tells once more.
void TypeOutOfMemory(Console& console) {
  TypeText(console, kOutOfMemoryLine);
  console.ReportFailure(kOutOfMemoryText);
}

// Memory that runs out ends the run with its line.
template <typename Body>
int Guarded(Console& console, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    TypeOutOfMemory(console);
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
  } relays{RelayConsole(channel, console), RelayEntryWriter(channel)};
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
      TypeFailure(console, Join(failure.LastErrorText.view(), "\r\n"), state->OutputOpenName,
                  failure, 0);
      channel.Stop();
    }
  } catch (const std::bad_alloc&) {
    channel.Stop();  // first: typing the line may want memory too, and must not leave it waiting
    TypeOutOfMemory(console);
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
