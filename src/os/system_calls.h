// The calls under the POSIX layer (files and standard streams) that each POSIX system makes its
// own way (Linux: system_calls_linux.cc).
#ifndef BREVOR_OS_SYSTEM_CALLS_H_
#define BREVOR_OS_SYSTEM_CALLS_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "os/held_files.h"

namespace brevor {

/// pread and pwrite as the system makes them, without the C library's cancellation points:
/// in a process with two threads those switch the cancellation state around every call.
ssize_t ReadSome(int fd, char* data, std::size_t size, std::int64_t offset);
ssize_t WriteSome(int fd, const char* data, std::size_t size, std::int64_t offset);
/// write, the same way: for a standard stream, which may be a pipe or a terminal.
ssize_t WriteStream(int fd, const char* data, std::size_t size);

/// Called on a thread about to open a file to write for a run whose other files (`held`)
/// another thread opened and reads. Where the system keeps one table of open files for all
/// threads and takes a reference to the file at every call of a thread that shares it, the
/// calling thread gets a table of its own, and the files held so far stay the other's alone
/// (their locks go with that thread's close). Elsewhere nothing changes.
void WriteOnATableOfItsOwn(const HeldFiles& held);

}  // namespace brevor

#endif  // BREVOR_OS_SYSTEM_CALLS_H_
