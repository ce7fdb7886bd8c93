#include <atomic>
#include <cstdint>

#include "os/process.h"
#include "os/windows_api.h"
// After windows.h: the process's memory counters, from kernel32 itself (K32GetProcessMemoryInfo).
#include <psapi.h>

namespace brevor {
namespace {

// What the console's control handler shares with the thread that writes the output: whether
// a line is being written, whether the process is ending (then no line may begin), and whether
// an end waits for the line.
std::atomic<unsigned> write_state{0};
constexpr unsigned kWriting = 1;
constexpr unsigned kEnding = 2;
constexpr unsigned kEndWaits = 4;
static_assert(std::atomic<unsigned>::is_always_lock_free);

// The status a console program ended by Ctrl+C has, as cmd shows it.
constexpr UINT kEndedByControl = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// At once: every line written is in the file already, and nothing else is held. No exit
// routines run, so no lock another thread holds can stop the end.
[[noreturn]] void EndByControl() {
  ::TerminateProcess(::GetCurrentProcess(), kEndedByControl);
  for (;;) ::Sleep(INFINITE);
}

// Ctrl+C, Ctrl+Break, the console window closed, a logoff or a shutdown: the run ends, but only
// once the line being written is whole. The system runs this on a thread of its own; it must
// not return before the end, or the system ends the process itself (a console closed) or takes
// the event as dealt with.
BOOL WINAPI OnControl(DWORD /*event*/) {
  unsigned state = write_state.load();
  while ((state & kEnding) == 0) {
    if ((state & kWriting) != 0) {
      // The writer ends the process once its line is whole.
      if (write_state.compare_exchange_weak(state, state | kEndWaits)) break;
    } else if (write_state.compare_exchange_weak(state, kEnding)) {
      EndByControl();
    }
  }
  for (;;) ::Sleep(INFINITE);
}

}  // namespace

void PrepareProcess() {
  // A write to a closed pipe fails without ending the process: nothing to guard against there.
  ::SetConsoleCtrlHandler(&OnControl, TRUE);
}

WholeWrite::WholeWrite() {
  unsigned state = 0;
  while (!write_state.compare_exchange_strong(state, kWriting)) {
    // Only the writing thread begins a line: the word holds nothing else but an end.
    if ((state & kEnding) != 0) {
      for (;;) ::Sleep(INFINITE);  // the process ends by the event the handler took
    }
    state = 0;
  }
}

WholeWrite::~WholeWrite() {
  unsigned state = kWriting;
  if (write_state.compare_exchange_strong(state, 0)) return;
  // An event came while the line was written: the process ends by it now.
  write_state.store(kEnding);
  EndByControl();
}

std::size_t AddressSpaceLeft() {
  // A job may limit the memory of each of its processes (as a service host or a sandbox does).
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  if (!::QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                   nullptr)) {
    return SIZE_MAX;  // in no job
  }
  const DWORD flags = job.BasicLimitInformation.LimitFlags;
  std::size_t limit = SIZE_MAX;
  if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) limit = job.ProcessMemoryLimit;
  if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0 && job.JobMemoryLimit < limit) {
    limit = job.JobMemoryLimit;
  }
  if (limit == SIZE_MAX) return SIZE_MAX;
  PROCESS_MEMORY_COUNTERS used{};
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &used, sizeof used)) return 0;
  return used.PagefileUsage >= limit ? 0 : limit - used.PagefileUsage;
}

std::size_t UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return 1;
  std::size_t count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

ProcessCommandLine ReadProcessCommandLine(int /*argc*/, char** /*argv*/) {
  ProcessCommandLine command_line;
  command_line.as_typed = true;
  const char* line = ::GetCommandLineA();
  if (line != nullptr) command_line.typed = line;
  return command_line;
}

}  // namespace brevor
