#include "run/pipeline/two_threads.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "listing/file_output.h"
#include "os/thread.h"
#include "run/conversion_run.h"
#include "run/convert.h"
#include "run/failure_text.h"
#include "run/pipeline/event_channel.h"
#include "run/pipeline/relay.h"
#include "run/run_state.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// On the computing thread, the channel its work goes through: memory that runs out there must
// not end the process before the writing thread has written what is queued. The new-handler,
// which knows nothing else, reads it.
thread_local EventChannel* computing_channel = nullptr;

// What the computing thread works with, reached from its body.
struct Computing {
  const CommandLine& command_line;
  RunState& run;
  EventChannel& channel;
  int status = kExitFailure;
};

void Compute(void* context) {
  auto& c = *static_cast<Computing*>(context);
  computing_channel = &c.channel;
  try {
    c.status = Convert(c.run, c.command_line);
  } catch (const std::bad_alloc&) {
    TypeOutOfMemory(c.run.console);
    c.status = kExitFailure;
  }
  c.channel.Finish();
}

}  // namespace

std::size_t RoomForASecondThread() {
  return EventChannel::kDefaultCapacity + Thread::kStackBytes;
}

int RunOnTwoThreads(const CommandLine& command_line, Console& console, FileSystem& files) {
  EventChannel channel;
  if (!channel.ready()) return kNotStarted;
  // The computing thread reads these for every line: on cache lines of their own, or every
  // write of this thread's nearby would take the line from it.
  struct alignas(64) Relays {
    RelayConsole console;
    RelayOutput output;
  } relays{RelayConsole(channel, console), RelayOutput(channel)};
  // The records are large; keep them off the stack.
  auto output = std::make_unique<FileOutput>(files);
  auto state = std::make_unique<RunState>(relays.console, files, relays.output);
  Computing computing{command_line, *state, channel};
  Thread thread;
  if (!thread.Start(&Compute, &computing)) return kNotStarted;
  bool written = false;
  try {
    ErrorState failure;
    written = WriteEvents(channel, console, *output, relays.output, failure);
    if (!written) {
      // Typed before the computing thread learns of it: until then it holds the input open,
      // as a run that writes its own lines does while it types the failure.
      TypeFailure(console, Join(failure.LastErrorText.view(), "\r\n"), state->output_path, failure,
                  0);
      channel.Stop();
    }
  } catch (const std::bad_alloc&) {
    channel.Stop();  // first: typing the line must not leave the computing thread waiting
    TypeOutOfMemory(console);
  }
  thread.Join();
  return written ? computing.status : kExitFailure;
}

void EndComputingForWantOfMemory() {
  EventChannel* channel = computing_channel;
  if (channel == nullptr) return;
  // The failure follows what was queued before, as on one thread it follows what was typed.
  channel->Put(EventChannel::Kind::kConsole, kOutOfMemoryLine);
  channel->Put(EventChannel::Kind::kReportFailure, kOutOfMemoryText);
  channel->Finish();
  channel->WaitUntilWritten();
  std::_Exit(kExitFailure);
}

}  // namespace brevor
