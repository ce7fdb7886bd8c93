#include "run/conversion_run.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "listing/listing.h"
#include "os/process.h"
#include "os/standard_output.h"
#include "os/system_error.h"
#if BREVOR_THREADS
#include "os/thread.h"
#include "run/pipeline/event_channel.h"
#include "run/pipeline/relay.h"
#endif
#include "run/progress.h"
#include "run/run_state.h"
#include "run/start_run.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

#if BREVOR_THREADS
// On the computing thread of a run on two threads, the channel its work goes through: memory
// that runs out there must not end the process before the writing thread has written what is
// queued. The new-handler, which knows nothing else, reads it.
thread_local EventChannel* computing_channel = nullptr;
#endif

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
    case FailureCause::kHoldsOtherLines:
      return "holds lines that are not file entries (a DIR listing?); not emptied: delete it, "
             "or name another output";
    case FailureCause::kSizeUnknown:
      return "its size reads 0 but it holds data; copy it to a file first";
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

// The line just read (`bytes` consumed): through the meter and, unless it is blank, through
// the listing converter. False, with the error state set, when a write or a queue add failed.
bool TakeLine(RunState& run, std::int64_t bytes) {
  ++run.LinesRead;
  run.BytesDone += bytes;
  ShowProgress(run.meter, run.BytesDone, run.BytesTotal, run.console);
  return IsBlank(run.Line) || ConvertLine(run.entries, run.Line, run.console);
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
    if (!TakeLine(run, FileBytes(run.input, run.error))) {
      return &FailedFile(run);
    }
  }
}

// The output, created or emptied and held from then on: by this thread, or by the writing
// thread where there is one, in a table of open files of its own.
void CreateOutput(RunState& run) {
#if BREVOR_THREADS
  if (run.relay != nullptr) return run.relay->CreateOutput(run.error);
#endif
  CreateFile(run.entries.output, run.error);
}

// The output closed once every line is in it. False, with the error state set, when the close
// failed: it may have lost lines.
bool CloseOutput(RunState& run) {
#if BREVOR_THREADS
  if (run.relay != nullptr) return run.relay->CloseOutput(run.error);
#endif
  CloseFile(run.entries.output, run.error);
  if (!run.error.failed()) return true;
  run.error.Fail(FileStatus(kAccessDenied, run.error.SystemError));
  return false;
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

int Convert(RunState& run, const CommandLine& command_line) {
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
  // What the start typed is out before any file is touched, as when the run types it itself.
  run.console.Settle();

  run.input.SetName(run.InputOpenName);
  OpenFile(run.input, run.error);
  if (run.error.failed()) {
    TypeOpenError(run, run.InputName.view(), run.InputOpenName);
    return kExitFailure;
  }
  run.BytesTotal = FileBytes(run.input, run.error);

  // Created, emptied and opened at once, and held from before its first byte is lost until
  // the run closes it: nobody can take it in between.
  run.entries.output.SetName(run.OutputOpenName);
  CreateOutput(run);
  if (run.error.failed()) {
    TypeOpenError(run, run.OutputName.view(), run.OutputOpenName);
    return kExitFailure;
  }

  run.entries.Queue.QueueClear(run.error);
  SetToStart(run.input, run.error);
  if (const std::string* failed = ConvertLines(run)) return EndWithError(run, *failed);

  if (!FinishListing(run.entries)) return EndWithError(run, run.OutputOpenName);
  // A close that fails may have lost the last lines (network file systems report write errors
  // there): the run ends as after a failed write.
  if (!CloseOutput(run)) return EndWithError(run, run.OutputOpenName);
  FinishComplete(run);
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
  return Convert(*state, command_line);
}

#if BREVOR_THREADS
// A listing of at least this many bytes repays a second thread: below it, starting the thread
// and handing every write over costs more than the computing it takes off the writes.
constexpr std::int64_t kThreadsFromBytes = 64 * 1024;

// What ConvertOnTwoThreads gives when what the threads need cannot be had: nothing has
// happened yet.
constexpr int kNotStarted = -1;

// This thread writes: the console and the output file. A second one does all the rest of the
// run, exactly as Convert does on one thread, with its console and its finished lines handed
// over through the channel. Everything the two need (the ring, the thread and its stack) is
// had before any file is opened, or the run goes on one thread.
int ConvertOnTwoThreads(const CommandLine& command_line, Console& console, FileSystem& files) {
  // Under a memory limit, a run on two threads keeps at least what one keeps only when the ring
  // and the stack leave it as much room as the rest of the run may take: both files' buffers,
  // and the largest queue of pieces while it grows (the old storage beside the new), with some
  // to spare for the run's texts.
  constexpr std::size_t kRoomForTheRun = 2 * TextFile::kReadAheadBytes +
                                         DescQueue::kMaxElements * sizeof(DescElement) * 3 / 2 +
                                         (std::size_t{1} << 20);
  if (AddressSpaceLeft() < EventChannel::kDefaultCapacity + Thread::kStackBytes + kRoomForTheRun) {
    return kNotStarted;
  }
  EventChannel channel;
  if (!channel.ready()) return kNotStarted;
  // The computing thread reads these for every line: on cache lines of their own, or every
  // write of this thread's nearby would take the line from it.
  struct alignas(64) Relays {
    RelayConsole console;
    RelayEntryWriter writer;
  } relays{RelayConsole(channel, console), RelayEntryWriter(channel)};
  auto state = std::make_unique<RunState>(relays.console, files);
  state->entries.writer = &relays.writer;
  state->relay = &relays.writer;
  struct Computing {
    const CommandLine& command_line;
    RunState& run;
    EventChannel& channel;
    int status = kExitFailure;
  } computing{command_line, *state, channel};
  Thread thread;
  const bool started = thread.Start(
      [](void* context) {
        auto& c = *static_cast<Computing*>(context);
        computing_channel = &c.channel;
        c.status = Guarded(c.run.console, [&] { return Convert(c.run, c.command_line); });
        c.channel.Finish();
      },
      &computing);
  if (!started) return kNotStarted;
  bool written = false;
  try {
    ErrorState failure;
    written = WriteEvents(channel, console, files, state->entries.output, relays.writer, failure);
    if (!written) {
      // Typed before the computing thread learns of it: until then it holds the input open,
      // as a run that writes its own lines does while it types the failure.
      TypeFailure(console, Join(failure.LastErrorText.view(), "\r\n"), state->OutputOpenName,
                  failure, 0);
      channel.Stop();
    }
  } catch (const std::bad_alloc&) {
    channel.Stop();  // first: typing the line must not leave the computing thread waiting
    TypeOutOfMemory(console);
  }
  thread.Join();
  return written ? computing.status : kExitFailure;
}
#endif

}  // namespace

void EndForWantOfMemory() {
#if BREVOR_THREADS
  if (EventChannel* channel = computing_channel) {
    // The failure follows what was queued before, as on one thread it follows what was typed.
    channel->Put(EventChannel::Kind::kConsole, kOutOfMemoryLine);
    channel->Put(EventChannel::Kind::kReportFailure, kOutOfMemoryText);
    channel->Finish();
    channel->Settle();
    std::_Exit(kExitFailure);
  }
#endif
  // On one thread, or the writing one: everything before is written already.
  (void)WriteStandardOutput(kOutOfMemoryLine);
  if (StandardErrorApart()) (void)WriteStandardError(kOutOfMemoryReport);
  std::_Exit(kExitFailure);
}

int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files,
                  Threads threads, std::size_t processors) {
#if BREVOR_THREADS
  if (threads == Threads::kAsItPays) {
    FileIdentity identity;
    std::int64_t size = 0;
    const bool large = files.Identify(command_line.CommandParameter(1), identity, size) &&
                       size >= kThreadsFromBytes;
    threads = large ? Threads::kTwo : Threads::kOne;
  }
  if (processors == 0) processors = UsableProcessors();
  if (threads == Threads::kTwo && processors > 1) {
    const int status =
        Guarded(console, [&] { return ConvertOnTwoThreads(command_line, console, files); });
    // Without what the threads would need, this one does it all, as with one processor.
    if (status != kNotStarted) return status;
  }
#else
  (void)threads;
  (void)processors;
#endif
  return Guarded(console, [&] { return ConvertOnThisThread(command_line, console, files); });
}

}  // namespace brevor
