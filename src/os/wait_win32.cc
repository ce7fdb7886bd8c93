/*
 * Sleeps and wakes threads by the word's address alone, with no handle to keep.
 */
#include "os/wait.h"
#include "os/windows_api.h"

namespace brevor {

// `seen` is this call's own copy, so its address stays good throughout the sleep.
void WaitWhile(const std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  ::WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&word), &seen, sizeof seen, INFINITE);
}

void WakeOne(std::atomic<std::uint32_t>& word) {
  ::WakeByAddressSingle(&word);
}

void Relax() {
  YieldProcessor();
}

}  // namespace brevor
