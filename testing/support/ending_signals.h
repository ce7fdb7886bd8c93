// The signals whose default action ends a process and that a program may catch, as the tests
// name them: what the program must catch, listed here apart from the program's own list.
#ifndef BREVOR_TESTING_SUPPORT_ENDING_SIGNALS_H_
#define BREVOR_TESTING_SUPPORT_ENDING_SIGNALS_H_

#include <signal.h>

#include <string>
#include <vector>

namespace brevor::testing {

struct NamedSignal {
  int number;
  std::string name;  // for a test's messages: "HUP", "RTMIN+3"
};

/// All of them but PIPE and XFSZ (which end no run: the program ignores them), the real-time
/// signals included (their numbers the C library knows only at run time).
inline std::vector<NamedSignal> CatchableEndingSignals() {
  std::vector<NamedSignal> signals = {
    {SIGHUP, "HUP"},
    {SIGINT, "INT"},
    {SIGQUIT, "QUIT"},
    {SIGTERM, "TERM"},
    {SIGUSR1, "USR1"},
    {SIGUSR2, "USR2"},
    {SIGALRM, "ALRM"},
    {SIGVTALRM, "VTALRM"},
    {SIGPROF, "PROF"},
    {SIGXCPU, "XCPU"},
#if defined(SIGPWR)
    {SIGPWR, "PWR"},
#endif
#if defined(SIGSTKFLT)
    {SIGSTKFLT, "STKFLT"},
#endif
  };
#if defined(SIGRTMIN)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    signals.push_back({signal, "RTMIN+" + std::to_string(signal - SIGRTMIN)});
  }
#endif
  return signals;
}

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_ENDING_SIGNALS_H_
