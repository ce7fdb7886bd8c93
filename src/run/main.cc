#include "run/console.h"
#include "run/conversion_run.h"
#include "run/platform.h"

int main(int argc, char** argv) {
  brevor::PrepareConsole();
  brevor::StdoutConsole console;
  const brevor::CommandLine command_line(brevor::ProcessCommandTail(argc, argv));
  return brevor::RunConversion(command_line, console);
}
