#include "run/console.h"
#include "run/conversion_run.h"
#include "run/platform.h"

int main(int argc, char** argv) {
  brevor::StdoutConsole console(brevor::PrepareConsole());
  const brevor::CommandLine command_line(brevor::ProcessCommandTail(argc, argv));
  const int status = brevor::RunConversion(command_line, console);
  console.Finish();
  return status;
}
