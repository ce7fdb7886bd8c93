// A second thread starts off its starter's processor, and may then run on any of them.
#include "os/thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstddef>

namespace brevor {
namespace {

struct Seen {
  int first_processor = -1;  // where the body began
  cpu_set_t processors;      // what it may run on there
};

void Look(void* context) {
  auto& seen = *static_cast<Seen*>(context);
  seen.first_processor = ::sched_getcpu();
  CPU_ZERO(&seen.processors);
  ::sched_getaffinity(0, sizeof seen.processors, &seen.processors);
}

cpu_set_t ProcessProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// Gives the test's thread its processors back however the test ends.
struct ProcessorsBack {
  cpu_set_t all;
  ~ProcessorsBack() { ::sched_setaffinity(0, sizeof all, &all); }
};

// Held to one processor, then to each pair of the first three the test may use.
TEST(Thread, StartsOffItsStartersProcessorAndThenMayRunOnAll) {
  const cpu_set_t all = ProcessProcessors();
  const ProcessorsBack back{all};
  std::size_t usable[3];
  std::size_t found = 0;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE && found < 3; ++cpu) {
    if (CPU_ISSET(cpu, &all)) usable[found++] = cpu;
  }
  if (found < 2) GTEST_SKIP() << "the test may use one processor only";
  const std::size_t held[][2] = {
      {usable[0], usable[0]}, {usable[0], usable[1]}, {usable[found - 1], usable[0]}};
  for (const auto& pair : held) {
    SCOPED_TRACE(testing::Message() << "processors " << pair[0] << " and " << pair[1]);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(pair[0], &set);
    CPU_SET(pair[1], &set);
    ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
    Seen seen;
    {
      Thread thread;
      ASSERT_TRUE(thread.Start(&Look, &seen));
      thread.Join();
      if (pair[0] == pair[1]) {
        EXPECT_EQ(thread.started_away_from(), -1);  // nowhere else to go
      } else {
        ASSERT_GE(thread.started_away_from(), 0);
        EXPECT_TRUE(CPU_ISSET(static_cast<std::size_t>(thread.started_away_from()), &set));
        EXPECT_NE(seen.first_processor, thread.started_away_from());
      }
    }
    EXPECT_TRUE(CPU_ISSET(static_cast<std::size_t>(seen.first_processor), &set));
    EXPECT_TRUE(CPU_EQUAL(&seen.processors, &set));
  }
}

}  // namespace
}  // namespace brevor
