#include "run/start_run.h"

#include "text/field/text_ops.h"
#include "text/number/number.h"

namespace brevor {
namespace {

void TypeUsage(Console& console) {
  TypeText(console, "                              \r\n");
  TypeText(console, "Syntax:  BREVOR input output [linelength]\r\n");
}

// Fills the shown name and the name the file is opened by; false when the parameter is absent.
bool TakeName(std::string_view parameter, TerminatedString<64>& shown, std::string& open_name) {
  const std::string_view clipped = Clip(parameter);
  AssignTerminated(shown, Upper(clipped));
  open_name.assign(clipped);
  return !shown.view().empty();
}

std::int32_t LineLengthFrom(std::string_view parameter) {
  if (IsBlank(parameter)) return 255;
  const Real x = TextToNumber(parameter);
  if (x > Real::FromInteger(4000)) return 4000;
  if (x.IsNegative()) return 80;
  const std::int32_t length = ToLong(x);
  return length < 60 ? 80 : length;
}

}  // namespace

bool StartRun(RunState& run, const CommandLine& command_line) {
  TypeText(run.console, "Brevor 1.0\r\n");
  TypeText(run.console, "The Brevor PCBoard DIR to FILES.BBS convertor\r\n");
  if (!TakeName(command_line.CommandParameter(1), run.InputName, run.InputOpenName) ||
      !TakeName(command_line.CommandParameter(2), run.OutputName, run.OutputOpenName)) {
    TypeUsage(run.console);
    return false;
  }
  TypeText(run.console,
           Join("Converting ", run.InputName.view(), " to ", run.OutputName.view(), ".\r\n"));
  run.entries.LineLength = LineLengthFrom(command_line.CommandParameter(3));
  return true;
}

}  // namespace brevor
