#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "os/process.h"

namespace brevor {

std::size_t AddressSpaceLeft() {
  std::size_t left = SIZE_MAX;
  // The whole address space (ulimit -v) against the size of every mapping; the data (ulimit -d)
  // against the private writable ones, which is what the heap, a ring and a stack are.
  const struct {
    int resource;
    const char* field;
  } limits[] = {{RLIMIT_AS, "VmSize:"}, {RLIMIT_DATA, "VmData:"}};
  for (const auto& limit : limits) {
    struct rlimit rl;
    if (::getrlimit(limit.resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) continue;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;  // under a limit it cannot read, the process takes it as reached
    char text[4096];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return 0;
    text[got] = '\0';
    const char* at = std::strstr(text, limit.field);
    if (at == nullptr) return 0;
    const std::size_t used = std::strtoull(at + std::strlen(limit.field), nullptr, 10) * 1024;
    const auto cap = static_cast<std::size_t>(rl.rlim_cur);
    left = std::min(left, used >= cap ? 0 : cap - used);
  }
  return left;
}

std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace brevor
