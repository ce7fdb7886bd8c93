/*
 * Sets the affinity in the creation attributes, so it binds before the new thread runs; the
 * returned processor number is what later undoes it.
 */
#include <sched.h>

#include <cstddef>

#include "os/placement.h"

namespace brevor {

int StartAway(pthread_attr_t& attributes) {
  const int here = ::sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE) return -1;
  const auto processor = static_cast<std::size_t>(here);
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0 || !CPU_ISSET(processor, &set) ||
      CPU_COUNT(&set) < 2) {
    return -1;
  }
  // With processors 0 to 3 and the caller on 2, this leaves 0, 1 and 3.
  CPU_CLR(processor, &set);
  return ::pthread_attr_setaffinity_np(&attributes, sizeof set, &set) == 0 ? here : -1;
}

void TakeBackProcessor(int away_from) {
  if (away_from < 0) return;
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return;
  // The mask just read is this thread's own, still narrowed, so one bit restores it.
  CPU_SET(static_cast<std::size_t>(away_from), &set);
  ::sched_setaffinity(0, sizeof set, &set);  // else it stays off one processor: only slower
}

}  // namespace brevor
