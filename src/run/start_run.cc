#include "run/start_run.h"

#include <string>

#include "os/platform.h"
#include "text/field/text_ops.h"
#include "text/number/number.h"

namespace brevor {
namespace {

constexpr std::string_view kVersion = BREVOR_VERSION;  // from the build, one place for all
constexpr std::string_view kBanner1 = "Brevor ";
constexpr std::string_view kBanner2 = "The Brevor PCBoard DIR to FILES.BBS convertor";
constexpr std::string_view kUsageBlanks = "                              ";
constexpr std::string_view kSyntax = "Syntax:  BREVOR input output [linelength]";

void TypeUsage(Console& console) {
  TypeText(console, Join(kUsageBlanks, "\r\n"));
  TypeText(console, Join(kSyntax, "\r\n"));
}

// What the usage line leaves unsaid, for a person who asked; its lines end as the platform's
// help texts do.
constexpr std::string_view kHelp =
    "\n"
    "Turns a PCBoard DIR file-area listing into a FILES.BBS listing with every file entry on\n"
    "one line, shortening the descriptions with a fixed table of rewrite rules.\n"
    "\n"
    "  input       the DIR listing to read, a regular file; it is never written\n"
    "  output      the FILES.BBS listing to write; an existing one is emptied first, but\n"
    "              one that holds lines that are not file entries (a DIR listing, say) is\n"
    "              left as it is and the run fails: delete it first to replace it\n"
    "  linelength  the longest output line, a number: 255 without it, otherwise 60 to\n"
    "              4000; above 4000 gives 4000 and below 60 gives 80 (standard error says\n"
    "              so), a fraction is cut (a hair below a whole number counts as that\n"
    "              number); a word that is not a number is refused like a missing name\n"
    "\n";

constexpr std::string_view kExitStatus =
    "\n"
    "Exit status: 0 the listing was converted; 1 a file could not be opened, read,\n"
    "written or closed, the output held lines that are not file entries, or memory ran\n"
    "out; 2 the command line was refused (a name missing, a line length that is not a\n"
    "number).\n";

// `text`, its lines ended as the help ends them.
std::string HelpLines(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines.append(kHelpLineEnd);
    } else {
      lines.push_back(c);
    }
  }
  return lines;
}

constexpr std::string_view kVersionWords[] = {"--version", "-V"};
constexpr std::string_view kHelpWords[] = {"--help", "-h", "-?", "/?"};

template <std::size_t N>
bool IsOneOf(std::string_view word, const std::string_view (&words)[N]) {
  for (const std::string_view w : words) {
    if (word == w) return true;
  }
  return false;
}

// Fills the shown name and the name the file is opened by; false when the parameter is absent.
bool TakeName(std::string_view parameter, TerminatedString<64>& shown, std::string& open_name) {
  AssignTerminated(shown, Upper(Clip(parameter)));
  open_name.assign(parameter);
  return !shown.view().empty();
}

// The line length a number gives (the parameter is blank, or a whole number). A number the
// limits change is told, on standard error only: standard output is the same either way.
std::int32_t LineLengthFrom(std::string_view parameter, Console& console) {
  if (IsBlank(parameter)) return 255;
  const Real x = TextToNumber(parameter);
  std::size_t from = 0;
  while (from < parameter.size() && parameter[from] != '.' && parameter[from] != '+' &&
         parameter[from] != '-' && (parameter[from] < '0' || parameter[from] > '9')) {
    ++from;  // the white space the reading skips
  }
  const std::string_view typed = Clip(parameter.substr(from));
  if (x > Real::FromInteger(4000)) {
    console.ReportFailure(Join("line length ", typed, " is above 4000; using 4000"));
    return 4000;
  }
  const std::int32_t length = x.IsNegative() ? 0 : ToLong(x);
  if (length < 60) {
    console.ReportFailure(Join("line length ", typed, " is below 60; using 80"));
    return 80;
  }
  return length;
}

// A slip on the command line: the banner, the usage text and, on standard error, what was
// wrong and where help is. Nothing is opened.
StartOutcome RefuseUsage(Console& console, std::string_view what) {
  TypeText(console, Join(kBanner1, kVersion, "\r\n"));
  TypeText(console, Join(kBanner2, "\r\n"));
  TypeUsage(console);
  console.ReportFailure(what);
  console.ReportFailure("Try 'brevor --help' for more information.");
  return StartOutcome::kUsage;
}

// Which of the two files a standard stream writes into. Standard output that is one of them
// gets nothing at all, or the console would write over the listing; standard error that is
// one is told nothing. Either way no file is opened: the run is refused.
void FindStreamsInFiles(RunState& run) {
  const std::string* names[] = {&run.input_path, &run.output_path};
  for (const std::string* name : names) {
    FileIdentity identity;
    std::int64_t size = 0;
    if (!run.files.Identify(*name, identity, size)) continue;
    const unsigned streams = run.console.StreamsInto(identity);
    if (streams == 0) continue;
    run.streams_into_files |= streams;
    if (run.file_a_stream_writes == nullptr) run.file_a_stream_writes = name;
  }
}

}  // namespace

std::string_view ProgramVersion() {
  return kVersion;
}

StartOutcome StartRun(RunState& run, const CommandLine& command_line) {
  // An option (POSIX) is looked at before anything else: one the program does not know is no
  // file name, and the first one decides.
  std::string_view asked;
  if (!command_line.Options().empty()) {
    asked = command_line.Options().front();
    if (!IsOneOf(asked, kVersionWords) && !IsOneOf(asked, kHelpWords)) {
      return RefuseUsage(run.console, Join("unknown option '", asked, "'"));
    }
  } else if (command_line.ParameterCount() == 1 && !command_line.CutAtComma() &&
             !command_line.OptionsEnded()) {
    // Otherwise only a lone word can ask: with two or more, every word is a name or a number.
    // A comma makes two, though the word after it is empty ("--help," names no output).
    asked = command_line.CommandParameter(1);
  }
  if (IsOneOf(asked, kVersionWords)) {
    TypeText(run.console, Join("brevor ", kVersion, kHelpLineEnd));
    return StartOutcome::kAnswered;
  }
  if (IsOneOf(asked, kHelpWords)) {
    TypeText(run.console,
             HelpLines(Join(kBanner1, kVersion, "\n", kBanner2, "\n", kUsageBlanks, "\n", kSyntax,
                            "\n", kHelp, kParameterRule, kExitStatus, kMoreHelp, "\n")));
    return StartOutcome::kAnswered;
  }
  // A lone '-' names standard input or output to a shell's tools; a listing must be a file.
  if (command_line.CutByShell() &&
      (command_line.CommandParameter(1) == "-" || command_line.CommandParameter(2) == "-")) {
    return RefuseUsage(run.console, "'-': the listing and the output must be files");
  }
  // The names are taken before anything is typed: a standard stream may be one of the files.
  const bool has_input = TakeName(command_line.CommandParameter(1), run.InputName, run.input_path);
  const bool has_output =
      has_input && TakeName(command_line.CommandParameter(2), run.OutputName, run.output_path);
  if (has_output) FindStreamsInFiles(run);
  if ((run.streams_into_files & kStandardOutput) != 0) {
    if ((run.streams_into_files & kStandardError) == 0) {
      run.console.ReportFailure(Join(*run.file_a_stream_writes, ": standard output is this file"));
    }
    return StartOutcome::kRefused;
  }

  TypeText(run.console, Join(kBanner1, kVersion, "\r\n"));
  TypeText(run.console, Join(kBanner2, "\r\n"));
  // A third word that is not a number whole is a slip (a name, a letter for a digit): the
  // run would otherwise go on with 80 and never say so.
  const std::string_view length = command_line.CommandParameter(3);
  const bool length_taken = IsBlank(length) || IsWholeNumber(length);
  if (!has_output || !length_taken) {
    TypeUsage(run.console);
    if (!has_input) {
      run.console.ReportFailure("missing input file name");
    } else if (!has_output) {
      run.console.ReportFailure(Join("missing output file name after '", run.input_path, "'"));
    } else {
      run.console.ReportFailure(Join("'", length, "' is not a line length"));
    }
    run.console.ReportFailure("Try 'brevor --help' for more information.");
    return StartOutcome::kUsage;
  }
  TypeText(run.console,
           Join("Converting ", run.InputName.view(), " to ", run.OutputName.view(), ".\r\n"));
  run.entries.LineLength = LineLengthFrom(length, run.console);
  for (std::size_t n = 4; n <= command_line.ParameterCount(); ++n) {
    run.console.ReportFailure(
        Join("extra operand '", command_line.CommandParameter(n), "' ignored"));
  }
  return StartOutcome::kGoOn;
}

}  // namespace brevor
