#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os/system_calls.h"

namespace brevor {

ssize_t ReadSome(int fd, char* data, std::size_t size, std::int64_t offset) {
  return ::syscall(SYS_pread64, fd, data, size, static_cast<off_t>(offset));
}

ssize_t WriteSome(int fd, const char* data, std::size_t size, std::int64_t offset) {
  return ::syscall(SYS_pwrite64, fd, data, size, static_cast<off_t>(offset));
}

ssize_t WriteStream(int fd, const char* data, std::size_t size) {
  return ::syscall(SYS_write, fd, data, size);
}

void WriteOnATableOfItsOwn(const HeldFiles& held) {
  if (::unshare(CLONE_FILES) != 0) return;  // refused (a sandbox, say): the table stays shared
  // This thread's copies of the files held so far: the other thread reads them, and a lock
  // must go with the close that thread makes.
  held.ForEach([](FileHandle file) { ::close(static_cast<int>(file)); });
}

}  // namespace brevor
