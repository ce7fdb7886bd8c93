#include "run/start_run.h"

#include <initializer_list>

#include "text/field/text_ops.h"
#include "text/number/number.h"

namespace brevor {
namespace {

constexpr std::string_view kVersion = BREVOR_VERSION;  // from the build, one place for all
constexpr std::string_view kSyntax = "Syntax:  BREVOR input output [linelength]\r\n";

void TypeUsage(Console& console) {
  TypeText(console, "                              \r\n");
  TypeText(console, kSyntax);
}

// What the usage line leaves unsaid, for a person who asked.
constexpr std::string_view kHelp =
    "\r\n"
    "Turns a PCBoard DIR file-area listing into a FILES.BBS listing with every file entry on\r\n"
    "one line, shortening the descriptions with a fixed table of rewrite rules.\r\n"
    "\r\n"
    "  input       the DIR listing to read\r\n"
    "  output      the FILES.BBS listing to write; an existing one is emptied first\r\n"
    "  linelength  the longest output line: 255 without it, otherwise 60 to 4000; above\r\n"
    "              4000 gives 4000, below 60 or not beginning with a number gives 80, a\r\n"
    "              fraction is cut (a hair below a whole number counts as that number)\r\n"
    "\r\n"
    "Exit status: 0 the listing was converted; 1 a file could not be opened, read or\r\n"
    "written, or memory ran out; 2 a file name is missing.\r\n"
    "More in the manual page: man brevor\r\n";

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  for (const std::string_view w : words) {
    if (word == w) return true;
  }
  return false;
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

std::string_view ProgramVersion() {
  return kVersion;
}

StartOutcome StartRun(RunState& run, const CommandLine& command_line) {
  // Only a lone word can ask: with two or more, every word is a name or a number. A comma
  // makes two, though the word after it is empty ("--help," names no output).
  const bool lone = command_line.ParameterCount() == 1 && !command_line.CutAtComma();
  const std::string_view word = command_line.CommandParameter(1);
  if (lone && IsOneOf(word, {"--version", "-V"})) {
    TypeText(run.console, Join("brevor ", kVersion, "\r\n"));
    return StartOutcome::kAnswered;
  }
  TypeText(run.console, Join("Brevor ", kVersion, "\r\n"));
  TypeText(run.console, "The Brevor PCBoard DIR to FILES.BBS convertor\r\n");
  if (lone && IsOneOf(word, {"--help", "-h", "-?", "/?"})) {
    TypeUsage(run.console);
    TypeText(run.console, kHelp);
    return StartOutcome::kAnswered;
  }
  if (!TakeName(command_line.CommandParameter(1), run.InputName, run.InputOpenName) ||
      !TakeName(command_line.CommandParameter(2), run.OutputName, run.OutputOpenName)) {
    TypeUsage(run.console);
    run.console.ReportFailure(kSyntax);
    return StartOutcome::kUsage;
  }
  TypeText(run.console,
           Join("Converting ", run.InputName.view(), " to ", run.OutputName.view(), ".\r\n"));
  run.entries.LineLength = LineLengthFrom(command_line.CommandParameter(3));
  return StartOutcome::kGoOn;
}

}  // namespace brevor
