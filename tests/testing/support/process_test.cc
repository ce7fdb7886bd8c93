#include "testing/support/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "testing/support/files.h"

namespace brevor::testing {
namespace {

// A program that outlives the deadline is killed, also while the test still reads its output,
// and the test hears which command hung rather than waiting for its own time limit; one that
// ends in time gives its status.
TEST(WaitForExit, KillsAProgramThatOutlivesTheDeadlineAndSaysWhichItWas) {
  ASSERT_EQ(::setenv("BREVOR_PROGRAM_DEADLINE", "1", 1), 0);
  TempDir dir;
  Launch launch{{"-c", "exit 3"}, dir.path()};
  launch.program = "/bin/sh";
  EXPECT_EQ(RunProgram(launch).status, 3);

  launch.program = "/bin/sleep";
  launch.arguments = {"60"};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartProgram(launch);
  ASSERT_GT(pid, 0);
  try {
    WaitForExit(pid);
    ADD_FAILURE() << "a program still running after the deadline was waited for";
  } catch (const std::runtime_error& hung) {
    EXPECT_EQ(std::string(hung.what()),
              "hung: /bin/sleep 60 was still running after 1 s, and was killed");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_NE(::kill(pid, 0), 0) << "the program was left running";

  // A test that reads the output of a program that never ends gets to its wait all the same.
  Pipe output;
  launch.stdout_fd = output.write_end();
  const pid_t writer = StartProgram(launch);
  ASSERT_GT(writer, 0);
  output.CloseWriteEnd();
  EXPECT_EQ(ReadToEnd(output.read_end()), "");
  EXPECT_THROW(WaitForExit(writer), std::runtime_error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ::unsetenv("BREVOR_PROGRAM_DEADLINE");
}

}  // namespace
}  // namespace brevor::testing
