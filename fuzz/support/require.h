// How a fuzz target reports a broken rule: a message and a crash, which libFuzzer records
// together with the input that caused it.
#ifndef BREVOR_FUZZ_SUPPORT_REQUIRE_H_
#define BREVOR_FUZZ_SUPPORT_REQUIRE_H_

#include <cstdio>
#include <cstdlib>

namespace brevor::fuzz {

inline void Require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "broken rule: %s\n", rule);
  std::abort();
}

}  // namespace brevor::fuzz

#endif  // BREVOR_FUZZ_SUPPORT_REQUIRE_H_
