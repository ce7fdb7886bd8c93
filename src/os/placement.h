// Where a run's second thread starts (Linux): on another processor than the thread that starts
// it. A new thread is most often put beside its starter, and the two then take turns on one
// processor, each waiting through the other's look for work, until the system moves one.
#ifndef BREVOR_OS_PLACEMENT_H_
#define BREVOR_OS_PLACEMENT_H_

#include <pthread.h>

namespace brevor {

/// Narrows the new thread's processors to the process's own but the caller's. Returns that
/// processor, for the thread to take back once it runs, or -1 when there is nothing to narrow
/// (one processor, or the system does not tell).
int StartAway(pthread_attr_t& attributes);

/// On the new thread: every processor the process has again, `away_from` included, so that
/// it may run anywhere from here on.
void TakeBackProcessor(int away_from);

}  // namespace brevor

#endif  // BREVOR_OS_PLACEMENT_H_
