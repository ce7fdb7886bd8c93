#include "run/conversion_run.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "listing/desc_queue.h"
#include "listing/file_output.h"
#include "os/process.h"
#include "os/standard_output.h"
#include "run/check.h"
#include "run/convert.h"
#include "run/failure_text.h"
#include "run/pipeline/two_threads.h"
#include "run/run_state.h"
#include "run/start_run.h"
#include "text/file/text_file.h"

namespace brevor {
namespace {

// A listing of at least this many bytes repays a second thread: below it, starting the thread
// and handing every write over costs more than the computing it takes off the writes.
// Measured in January 2027 (benchmarks/README.md) on the first bytes of a real listing, wall
// time of two threads against one, on all processors / held to two: 1.03 / 1.00 at 56 KiB,
// 1.03 / 0.98 at 64 KiB, 0.97 / 0.96 at 80 KiB, 0.95 / 0.94 at 96 KiB, 0.93 / 0.90 at 144 KiB.
constexpr std::int64_t kThreadsFromBytes = 80 * 1024;

// Under a memory limit, a run on two threads keeps at least what one keeps only when the ring
// and the stack leave it as much room as the rest of the run may take: both files' buffers,
// and the largest queue of pieces while it grows (the old storage beside the new), with some
// to spare for the run's texts.
constexpr std::size_t kRoomForTheRun = 2 * TextFile::kReadAheadBytes +
                                       DescQueue::kMaxElements * sizeof(DescElement) * 3 / 2 +
                                       (std::size_t{1} << 20);

// Memory that runs out ends the run with its line.
template <typename Body>
int CatchingWantOfMemory(Console& console, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    TypeOutOfMemory(console);
    return kExitFailure;
  }
}

int RunOnOneThread(const CommandLine& command_line, Console& console, FileSystem& files) {
  // The records are large; keep them off the stack.
  struct OneThread {
    explicit OneThread(Console& console, FileSystem& files)
        : output(files), run(console, files, output) {}
    FileOutput output;
    RunState run;
  };
  auto state = std::make_unique<OneThread>(console, files);
  return Convert(state->run, command_line);
}

// Whether a second thread repays itself and can be had: a large listing, a second processor,
// and room for it under a memory limit.
bool TwoThreadsFor(const Request& request, FileSystem& files, Threads threads,
                   std::size_t processors) {
  if (threads == Threads::kOne) return false;
  if (threads == Threads::kByListingSize) {
    FileIdentity identity;
    std::int64_t size = 0;
    if (!files.Identify(request.Operand(1), identity, size) || size < kThreadsFromBytes) {
      return false;
    }
  }
  if (processors == 0) processors = UsableProcessors();
  return processors > 1 && AddressSpaceLeft() >= RoomForASecondThread() + kRoomForTheRun;
}

}  // namespace

void EndForWantOfMemory() {
  EndComputingForWantOfMemory();
  // On one thread, or the writing one: everything before is written already.
  (void)WriteStandardOutput(kOutOfMemoryLine);
  if (StandardErrorApart()) (void)WriteStandardError(kOutOfMemoryReport);
  std::_Exit(kExitFailure);
}

int RunConversion(const CommandLine& command_line, Console& console, FileSystem& files,
                  Threads threads, std::size_t processors) {
  const Request request = ReadRequest(command_line);
  // A check writes nothing that a second thread could take off it.
  if (request.check) {
    return CatchingWantOfMemory(console, [&] { return RunCheck(command_line, console, files); });
  }
  if (TwoThreadsFor(request, files, threads, processors)) {
    const int status = CatchingWantOfMemory(
        console, [&] { return RunOnTwoThreads(command_line, console, files); });
    // Without what the threads would need, this one does it all, as with one processor.
    if (status != kNotStarted) return status;
  }
  return CatchingWantOfMemory(console,
                              [&] { return RunOnOneThread(command_line, console, files); });
}

}  // namespace brevor
