#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os/wait.h"

namespace brevor {
namespace {

std::uint32_t* Word(const std::atomic<std::uint32_t>& word) {
  // The atomic is the bare word (os/wait.h checks it), which the system reads and compares.
  return const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(&word));
}

}  // namespace

void WaitWhile(const std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  // EAGAIN (it changed already) and EINTR alike return: the caller looks again.
  ::syscall(SYS_futex, Word(word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void WakeOne(std::atomic<std::uint32_t>& word) {
  ::syscall(SYS_futex, Word(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace brevor
