// Sleeping until a word changes, and waking who sleeps on it (one source per platform): the
// one way a run's two threads wait for each other. The words are private to the process, so
// a wake touches nothing but the threads that wait (on Linux a private futex, which needs no
// look at the page tables; on Windows WaitOnAddress).
#ifndef BREVOR_OS_WAIT_H_
#define BREVOR_OS_WAIT_H_

#include <atomic>
#include <cstdint>

namespace brevor {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the system waits on the word itself");

/// Sleeps while `word` holds `seen`. It may also return for no reason, so the caller looks
/// again at what it waits for; a wake that comes between the caller's last look and the sleep
/// is not lost, since the sleep begins only while the word still holds `seen`.
void WaitWhile(const std::atomic<std::uint32_t>& word, std::uint32_t seen);

/// Wakes one thread that sleeps on `word`, if one does.
void WakeOne(std::atomic<std::uint32_t>& word);

/// A moment's pause for a thread that looks again and again for what another thread does:
/// the processor is told, and gives the other thread of its core the time.
void Relax();

}  // namespace brevor

#endif  // BREVOR_OS_WAIT_H_
