// A run on two threads: the calling thread writes (the console and the output file), a second
// one reads and computes everything else, exactly as a run on one thread does, its console and
// its output handed over through the event channel. Written once: the computing thread runs
// the same Convert, given a relay console and a relay output instead of the real ones.
#ifndef BREVOR_RUN_PIPELINE_TWO_THREADS_H_
#define BREVOR_RUN_PIPELINE_TWO_THREADS_H_

#include <cstddef>

#include "os/file_system.h"
#include "text/command/command_line.h"
#include "text/console/console.h"

namespace brevor {

/// What RunOnTwoThreads gives when what the threads need cannot be had: nothing has
/// happened yet, and the run may go on one thread.
inline constexpr int kNotStarted = -1;

/// How much room the second thread needs beside a run on one: its ring and its stack.
std::size_t RoomForASecondThread();

/// The whole conversion on two threads; the exit status, or kNotStarted. Everything the two
/// need (the ring, the thread and its stack) is had before any file is opened.
int RunOnTwoThreads(const CommandLine& command_line, Console& console, FileSystem& files);

/// On the computing thread of a run on two threads: hands the lines of memory that ran out to
/// the writing thread after everything queued before, waits until they are written, and ends
/// the process with status 1. On any other thread it returns at once.
void EndComputingForWantOfMemory();

}  // namespace brevor

#endif  // BREVOR_RUN_PIPELINE_TWO_THREADS_H_
