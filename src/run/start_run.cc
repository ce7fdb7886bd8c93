#include "run/start_run.h"

#include <string>

#include "os/platform.h"
#include "run/conversion_run.h"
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

constexpr std::string_view kCheckWord = "--check";
constexpr std::string_view kKeepEmptyWord = "--keep-empty";
constexpr std::string_view kLfWord = "--lf";
constexpr std::string_view kLayoutPrefix = "--layout=";
constexpr std::string_view kForPrefix = "--for=";

// Takes `word` into the request if it is one of the options that shape the output; false when
// it is no such option.
bool TakeShapingOption(std::string_view word, Request& request) {
  if (word == kCheckWord) {
    request.check = true;
  } else if (word == kKeepEmptyWord) {
    request.keep_empty = true;
  } else if (word == kLfWord) {
    request.lf = true;
  } else if (word.starts_with(kLayoutPrefix)) {
    request.layout = word.substr(kLayoutPrefix.size());
    if (*request.layout != "pcboard" && *request.layout != "name" &&
        request.unknown_shape.empty()) {
      request.unknown_shape = word;
    }
  } else if (word.starts_with(kForPrefix)) {
    const std::string_view name = word.substr(kForPrefix.size());
    if (name == "list") {
      request.list_importers = true;
    } else if (FindImporter(name) != nullptr) {
      request.importer = name;
    } else if (request.unknown_shape.empty()) {
      request.unknown_shape = word;
    }
  } else {
    return false;
  }
  return true;
}

// The usage line a check that cannot start types, where a run types the banner and its own.
constexpr std::string_view kCheckUsage = "Usage: brevor --check [OPTION]... INPUT [LINELENGTH]\n";

// The help, as GNU tools give theirs; its lines end as the platform's help texts do.
constexpr std::string_view kHelp =
    "Usage: brevor [OPTION]... INPUT OUTPUT [LINELENGTH]\n"
    "  or:  brevor --check [OPTION]... INPUT [LINELENGTH]\n"
    "Turns INPUT, a PCBoard DIR file-area listing, into OUTPUT, a FILES.BBS listing\n"
    "with every file entry on one line, shortening the descriptions with a fixed\n"
    "table of rewrite rules and cutting each line after LINELENGTH characters.\n"
    "\n"
    "  INPUT         the DIR listing to read, a regular file; it is never written\n"
    "  OUTPUT        the FILES.BBS listing to write; an existing one is emptied\n"
    "                first, but one that holds lines that are not file entries (a\n"
    "                DIR listing, say) is left as it is and the run fails: delete\n"
    "                it first to replace it\n"
    "  LINELENGTH    the longest output line, a number: 255 without it, otherwise\n"
    "                60 to 4000; above 4000 gives 4000 and below 60 gives 80\n"
    "                (standard error says so), a fraction is cut (a hair below a\n"
    "                whole number counts as that number); a word that is not a\n"
    "                number is refused like a missing name\n"
    "\n"
    "  --check       read INPUT as a run reads it and write nothing: print a line\n"
    "                INPUT:LINE: KIND: TEXT for every line that a run leaves out,\n"
    "                joins where it does not belong or reads apart from the rule,\n"
    "                then a line with the counts\n"
    "  --keep-empty  write an entry that has no description too, as its name, size\n"
    "                and date, where a run leaves it out\n"
    "  --layout=L    name: write each entry as its name (12 columns), a blank\n"
    "                and its description, for importers that read no size or\n"
    "                date; pcboard (columns 1 to 33, then the description) is\n"
    "                the default\n"
    "  --lf          end every line with a line feed alone, not CR LF\n"
    "  --for=NAME    the layout, line ends and line length (unless one is given)\n"
    "                that the importer NAME reads whole: synchronet, synchronet-c,\n"
    "                wwiv, mbse, mystic, renegade, maximus, enigma; --for=list\n"
    "                shows them; with --check, also what NAME would still cut\n"
    "                or refuse\n"
    "  --help        show this help and exit (also -h, -?, /?)\n"
    "  --version     show the version and exit (also -V)\n"
    "\n";

constexpr std::string_view kExitStatus =
    "\n"
    "Exit status: 0 the listing was converted, or --check found nothing; 1 a file\n"
    "could not be opened, read, written or closed, the output held lines that are\n"
    "not file entries, memory ran out, or --check found something; 2 the command\n"
    "line was refused (a name missing, a line length that is not a number, a\n"
    "--for or --layout that names nothing there is).\n"
    "\n";

constexpr std::string_view kVersionText =
    "brevor " BREVOR_VERSION "\n" BREVOR_COPYRIGHT
    "\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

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

// A word that asks for the help or the version.
bool Asks(std::string_view word) {
  return IsOneOf(word, kHelpWords) || IsOneOf(word, kVersionWords);
}

// Fills the shown name and the name the file is opened by; false when the parameter is absent.
bool TakeName(std::string_view parameter, TerminatedString<64>& shown, std::string& open_name) {
  AssignTerminated(shown, Upper(Clip(parameter)));
  open_name.assign(parameter);
  return !shown.view().empty();
}

// The line length a number gives (the parameter is blank, or a whole number). A number the
// limits change is told, on standard error only: standard output is the same either way.
std::int32_t LineLengthFrom(std::string_view parameter, const Importer* importer,
                            Console& console) {
  if (IsBlank(parameter)) return importer != nullptr ? importer->line_length : 255;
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

// A slip on the command line: the banner and the usage text (for a check, its usage line
// alone) and, on standard error, what was wrong and where help is. Nothing is opened.
StartOutcome RefuseUsage(const RunState& run, std::string_view what) {
  if (run.check) {
    TypeText(run.console, HelpLines(kCheckUsage));
  } else {
    TypeText(run.console, Join(kBanner1, kVersion, "\r\n"));
    TypeText(run.console, Join(kBanner2, "\r\n"));
    TypeUsage(run.console);
  }
  run.console.ReportFailure(what);
  run.console.ReportFailure("Try 'brevor --help' for more information.");
  return StartOutcome::kUsage;
}

// Which of the two files a standard stream writes into. Standard output that is one of them
// gets nothing at all, or the console would write over the listing; standard error that is
// one is told nothing. Either way no file is opened: the run is refused.
void FindStreamsInFiles(RunState& run) {
  const std::string* names[] = {&run.input_path, &run.output_path};
  for (const std::string* name : names) {
    if (name->empty()) continue;  // a check names no output
    FileIdentity identity;
    std::int64_t size = 0;
    if (!run.files.Identify(*name, identity, size)) continue;
    const unsigned streams = run.console.StreamsInto(identity);
    if (streams == 0) continue;
    run.streams_into_files |= streams;
    if (run.file_a_stream_writes == nullptr) run.file_a_stream_writes = name;
  }
}

// Standard output writes into a file the run would read or write: nothing is typed to it.
StartOutcome RefuseStreamIntoFile(RunState& run) {
  if ((run.streams_into_files & kStandardError) == 0) {
    run.console.ReportFailure(Join(*run.file_a_stream_writes, ": standard output is this file"));
  }
  return StartOutcome::kRefused;
}

// The importer (--for), the layout (--layout) and the line ends (--lf) the output is made
// with: an importer's settings, where one is named, and what is named besides over them.
StartOutcome ShapeOutput(RunState& run, const Request& request) {
  if (request.list_importers) {
    TypeText(run.console,
             HelpLines(Join("What --for=NAME sets, and for what:\n", ImporterTable("\n"))));
    return StartOutcome::kAnswered;
  }
  if (const std::string_view slip = request.unknown_shape; !slip.empty()) {
    if (slip.starts_with(kForPrefix)) {
      return RefuseUsage(run, Join("unknown importer '", slip.substr(kForPrefix.size()),
                                   "' (known: ", ImporterNames(), "; --for=list shows them)"));
    }
    return RefuseUsage(run, Join("unknown layout '", slip.substr(kLayoutPrefix.size()),
                                 "' (known: pcboard, name)"));
  }
  if (request.importer) run.importer = FindImporter(*request.importer);
  Layout layout = run.importer != nullptr ? run.importer->layout : Layout::kPcboard;
  if (request.layout) layout = *request.layout == "name" ? Layout::kName : Layout::kPcboard;
  run.entries.kept_columns =
      layout == Layout::kName ? EntryAssembly::kNameColumns : EntryAssembly::kPcboardColumns;
  const bool lf = request.lf || (run.importer != nullptr && run.importer->lf);
  run.line_end = lf ? LineEnd::kLf : LineEnd::kCrLf;
  return StartOutcome::kGoOn;
}

void TellExtraOperands(const Request& request, std::size_t from, Console& console) {
  for (std::size_t n = from; n <= request.operands.size(); ++n) {
    console.ReportFailure(Join("extra operand '", request.Operand(n), "' ignored"));
  }
}

// A check takes the listing and the line length, and types nothing before its findings.
StartOutcome StartCheck(RunState& run, const CommandLine& command_line, const Request& request) {
  if (command_line.CutByShell() && request.Operand(1) == "-") {
    return RefuseUsage(run, "'-': the listing must be a file");
  }
  const bool has_input = TakeName(request.Operand(1), run.InputName, run.input_path);
  if (has_input) FindStreamsInFiles(run);
  if ((run.streams_into_files & kStandardOutput) != 0) return RefuseStreamIntoFile(run);
  if (!has_input) return RefuseUsage(run, "missing input file name");
  const std::string_view length = request.Operand(2);
  if (!IsBlank(length) && !IsWholeNumber(length)) {
    return RefuseUsage(run, Join("'", length, "' is not a line length"));
  }
  run.line_length_given = !IsBlank(length);
  run.entries.LineLength = LineLengthFrom(length, run.importer, run.console);
  TellExtraOperands(request, 3, run.console);
  return StartOutcome::kGoOn;
}

}  // namespace

int StatusAtStart(StartOutcome outcome) {
  switch (outcome) {
    case StartOutcome::kGoOn:
      break;
    case StartOutcome::kUsage:
      return kExitUsage;
    case StartOutcome::kAnswered:
      return kExitSuccess;
    case StartOutcome::kRefused:
      return kExitFailure;
  }
  return kGoesOn;
}

std::string_view ProgramVersion() {
  return kVersion;
}

Request ReadRequest(const CommandLine& command_line) {
  Request request;
  std::size_t first = 1;  // the first parameter
  if (command_line.CutByShell()) {
    for (const std::string& option : command_line.Options()) {
      if (!TakeShapingOption(option, request) && request.decisive.empty()) {
        request.decisive = option;
      }
    }
  } else {
    for (; first <= command_line.ParameterCount(); ++first) {
      if (!TakeShapingOption(command_line.CommandParameter(first), request)) break;
    }
    for (std::size_t n = 1; n <= command_line.ParameterCount() && request.decisive.empty(); ++n) {
      if (Asks(command_line.CommandParameter(n)))
        request.decisive = command_line.CommandParameter(n);
    }
  }
  for (std::size_t n = first; n <= command_line.ParameterCount(); ++n) {
    request.operands.push_back(command_line.CommandParameter(n));
  }
  // A help word that is no option where a shell cut the words ("/?") asks only alone, and not
  // after "--".
  if (request.decisive.empty() && request.operands.size() == 1 && !command_line.OptionsEnded() &&
      Asks(request.operands.front())) {
    request.decisive = request.operands.front();
  }
  return request;
}

StartOutcome StartRun(RunState& run, const CommandLine& command_line) {
  // The options are looked at before anything else: one the program does not know is no file
  // name, and a help or version word is answered whatever else was asked.
  const Request request = ReadRequest(command_line);
  run.check = request.check;
  run.entries.keep_empty = request.keep_empty;
  if (IsOneOf(request.decisive, kVersionWords)) {
    TypeText(run.console, HelpLines(kVersionText));
    return StartOutcome::kAnswered;
  }
  if (IsOneOf(request.decisive, kHelpWords)) {
    TypeText(run.console, HelpLines(Join(kHelp, kParameterRule, kExitStatus, kMoreHelp, "\n")));
    return StartOutcome::kAnswered;
  }
  if (!request.decisive.empty()) {
    return RefuseUsage(run, Join("unknown option '", request.decisive, "'"));
  }
  if (const StartOutcome shaped = ShapeOutput(run, request); shaped != StartOutcome::kGoOn) {
    return shaped;
  }
  if (run.check) return StartCheck(run, command_line, request);
  // A lone '-' names standard input or output to a shell's tools; a listing must be a file.
  if (command_line.CutByShell() && (request.Operand(1) == "-" || request.Operand(2) == "-")) {
    return RefuseUsage(run, "'-': the listing and the output must be files");
  }
  // The names are taken before anything is typed: a standard stream may be one of the files.
  const bool has_input = TakeName(request.Operand(1), run.InputName, run.input_path);
  const bool has_output =
      has_input && TakeName(request.Operand(2), run.OutputName, run.output_path);
  if (has_output) FindStreamsInFiles(run);
  if ((run.streams_into_files & kStandardOutput) != 0) return RefuseStreamIntoFile(run);

  TypeText(run.console, Join(kBanner1, kVersion, "\r\n"));
  TypeText(run.console, Join(kBanner2, "\r\n"));
  // A third word that is not a number whole is a slip (a name, a letter for a digit): the
  // run would otherwise go on with 80 and never say so.
  const std::string_view length = request.Operand(3);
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
  run.entries.LineLength = LineLengthFrom(length, run.importer, run.console);
  run.line_length_given = !IsBlank(length);
  TellExtraOperands(request, 4, run.console);
  return StartOutcome::kGoOn;
}

}  // namespace brevor
