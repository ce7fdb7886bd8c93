// CommandParameter and TextToNumber on arbitrary command tails.
//
// - Cutting the tail: without a quote, the words are the runs between blanks and commas; with
//   quotes, every word survives being quoted back into a tail and cut again; numbers past the
//   last word read as the empty text.
// - The words a platform hands over (the input cut at NUL bytes, as argv would hold them) come
//   back from the tail formed of them, an argument with a comma but no blank or quote being
//   cut at its commas as a user typing it would see.
// - TextToNumber of the tail and of every word: only the first 40 characters count, and the
//   value is the decimal number at their start as a long double reads it, to within rounding.
// - The run start answers a tail that holds a help or version word anywhere, and otherwise takes
//   the words --check and --keep-empty at the tail's start as options and two names and a line
//   length of 255 or from 60 to 4,000 from any tail whose third word after them is a number or
//   blank (a check: one name, and its second word). Arguments a shell cut lose their options
//   ('-' and more, before "--"), and a run goes on past none but --check and --keep-empty.
// - The tail of a whole command line as Windows hands it over (TailAfterProgramName): a line
//   made of a program name, quoted or not, and a tail gives that tail back, and the parameters
//   cut from it are those of the tail alone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/require.h"
#include "listing/file_output.h"
#include "run/importers.h"
#include "run/run_state.h"
#include "run/start_run.h"
#include "testing/captured_console.h"
#include "testing/memory_file_system.h"
#include "text/command/command_line.h"
#include "text/command/command_tail.h"
#include "text/console/console.h"
#include "text/field/text_ops.h"
#include "text/number/number.h"

namespace brevor::fuzz {
namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == ',';
}

// Every word of a tail; each takes at least one of its characters. Empty words at the end are
// left out, as they read like missing ones.
std::vector<std::string> Words(const CommandLine& line, std::size_t tail_size) {
  std::vector<std::string> words;
  for (std::size_t n = 1; n <= tail_size + 1; ++n) words.emplace_back(line.CommandParameter(n));
  while (!words.empty() && words.back().empty()) words.pop_back();
  return words;
}

std::vector<std::string> CutAtSeparators(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (!IsSeparator(c)) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

long double ToLongDouble(Real x) {
  if (x.IsZero()) return 0.0L;
  if (x.IsInfinite()) return x.IsNegative() ? -HUGE_VALL : HUGE_VALL;
  const long double magnitude =
      std::ldexp(static_cast<long double>(x.Significand()), x.Exponent() - 63);
  return x.IsNegative() ? -magnitude : magnitude;
}

// The number at the start of the first 40 characters, spelt for strtold, or "0"; `end` gets
// the position just past its last character (0 when there is no number).
std::string NumberPrefix(std::string_view t, std::size_t* end = nullptr) {
  if (end != nullptr) *end = 0;
  t = t.substr(0, 40);
  std::size_t i = 0;
  while (i < t.size() && std::string_view(" \t\n\v\f\r").find(t[i]) != std::string_view::npos) ++i;
  std::string number;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) number.push_back(t[i++]);
  bool digit = false;
  bool point = false;
  while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || (t[i] == '.' && !point))) {
    if (t[i] == '.') point = true;
    if (t[i] != '.') digit = true;
    number.push_back(t[i++]);
  }
  if (!digit) return "0";
  if (end != nullptr) *end = i;
  if (i < t.size() && std::string_view("eEdD").find(t[i]) != std::string_view::npos) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exponent.push_back(t[j++]);
    const std::size_t digits = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') exponent.push_back(t[j++]);
    if (j > digits) {
      number += exponent;
      if (end != nullptr) *end = j;
    }
  }
  return number;
}

// Whether the whole text is a number: nothing but blanks after the number's last character.
bool WholeNumber(std::string_view t) {
  std::size_t end = 0;
  NumberPrefix(t, &end);
  return end != 0 && t.substr(end).find_first_not_of(' ') == std::string_view::npos;
}

void CheckNumber(std::string_view t) {
  const Real x = TextToNumber(t);
  Require(x == TextToNumber(t.substr(0, 40)), "only the first 40 characters count");
  const std::string number = NumberPrefix(t);
  const long double exact = std::strtold(number.c_str(), nullptr);
  const long double got = ToLongDouble(x);
  // Far out at either end of the range a value may become infinity or 0.
  const long double magnitude = std::fabs(exact);
  if (!std::isfinite(exact) || magnitude > 1e4900L || (magnitude < 1e-4900L && exact != 0)) {
    return;
  }
  Require(std::fabs(got - exact) <= magnitude * 1e-15L, "the number is read to within rounding");
  const long double whole = std::trunc(got);
  if (magnitude < 1e14L) {
    Require(ToLongDouble(IntegerPart(x)) == whole, "IntegerPart cuts toward zero");
    Require(FormatNumber(IntegerPart(x)) ==
                (whole == 0 ? std::string("0") : std::to_string(static_cast<long long>(whole))),
            "a whole number is written as its digits");
  }
  if (magnitude < 2147483647.0L) {
    const long double to_long = static_cast<long double>(ToLong(x));
    Require(to_long == whole || to_long == whole + (got < 0 ? -1 : 1),
            "ToLong cuts toward zero, or gives the next integer within rounding");
  }
}

bool AsksForHelpOrVersion(std::string_view word) {
  return word == "--help" || word == "-h" || word == "-?" || word == "/?" || word == "--version" ||
         word == "-V";
}

// The options that shape a run (--check, --keep-empty, --lf, --layout=, --for=), and whether
// one names a layout or an importer there is (--for=list is answered, not run).
bool IsShapingOption(std::string_view word) {
  return word == "--check" || word == "--keep-empty" || word == "--lf" ||
         word.starts_with("--layout=") || word.starts_with("--for=");
}
bool ShapesValidly(std::string_view word) {
  if (word.starts_with("--layout=")) return word == "--layout=pcboard" || word == "--layout=name";
  if (word.starts_with("--for=")) {
    return word == "--for=list" || FindImporter(word.substr(6)) != nullptr;
  }
  return true;
}

void CheckStartRun(const CommandLine& line) {
  CapturedConsole console;
  MemoryFileSystem files;
  FileOutput output(files);
  auto state = std::make_unique<RunState>(console, files, output);  // the records are large
  RunState& run = *state;
  const StartOutcome outcome = StartRun(run, line);
  const bool go_on = outcome == StartOutcome::kGoOn;
  bool asks = false;
  for (std::size_t n = 1; n <= line.ParameterCount(); ++n) {
    asks = asks || AsksForHelpOrVersion(line.CommandParameter(n));
  }
  // The options at the tail's start, then the parameters.
  std::size_t first = 1;
  bool check = false;
  bool shaped = true;  // every option names a layout or an importer there is
  bool listed = false;
  for (; IsShapingOption(line.CommandParameter(first)); ++first) {
    check = check || line.CommandParameter(first) == "--check";
    listed = listed || line.CommandParameter(first) == "--for=list";
    shaped = shaped && ShapesValidly(line.CommandParameter(first));
  }
  Require((outcome == StartOutcome::kAnswered) == (asks || listed),
          "a help or version word is answered wherever it stands, and --for=list");
  if (asks || listed) return;
  const auto parameter = [&](std::size_t n) { return line.CommandParameter(first + n - 1); };
  const std::string_view length_word = parameter(check ? 2 : 3);
  const bool names = !IsBlank(parameter(1)) && (check || !IsBlank(parameter(2)));
  Require(go_on == (shaped && names && (IsBlank(length_word) || WholeNumber(length_word))),
          "the run goes on exactly when its options are known, its names are there and the line "
          "length is a number");
  if (!go_on) {
    const std::string_view usage = check ? "Usage: brevor --check [OPTION]... INPUT [LINELENGTH]\n"
                                         : "Syntax:  BREVOR input output [linelength]\r\n";
    Require(console.bytes().ends_with(usage), "a refused command line ends with the usage text");
    return;
  }
  Require(run.check == check, "a check is what the tail's start asks for");
  Require(run.InputName.view().size() <= 63 && run.OutputName.view().size() <= 63,
          "shown names keep at most 63 characters");
  Require(run.InputName.view() == Sub(Upper(Clip(parameter(1))), 1, 63),
          "the input name is shown upper-cased");
  const std::int32_t length = run.entries.LineLength;
  const std::int32_t preset = run.importer != nullptr ? run.importer->line_length : 255;
  Require(IsBlank(length_word) ? length == preset : length >= 60 && length <= 4000,
          "the line length is 255 (or the importer's) or from 60 to 4,000");
}

void CheckTail(std::string_view tail) {
  const CommandLine line(tail);
  Require(line.CommandParameter(0).empty(), "parameter 0 is empty");
  const std::vector<std::string> words = Words(line, tail.size());
  if (tail.find('"') == std::string_view::npos) {
    Require(words == CutAtSeparators(tail), "without quotes, words run between separators");
  }
  CheckNumber(tail);
  for (const std::string& w : words) CheckNumber(w);
  // No platform hands over a NUL byte, and a shown name would end at one.
  if (tail.find('\0') == std::string_view::npos) CheckStartRun(line);
}

// The input cut at NUL bytes, as the arguments a shell would hand over: each is one
// parameter exactly as given.
void CheckArguments(std::string_view bytes) {
  std::vector<std::string> arguments;
  while (true) {
    const std::size_t end = bytes.find('\0');
    arguments.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  const CommandLine line = CommandLine::FromArguments(arguments);
  // Before "--", an argument of '-' and more is an option; the first "--" is neither.
  std::vector<std::string> options, parameters;
  bool ended = false;
  for (const std::string& a : arguments) {
    if (!ended && a == "--") {
      ended = true;
    } else if (!ended && a.size() > 1 && a[0] == '-') {
      options.push_back(a);
    } else {
      parameters.push_back(a);
    }
  }
  Require(line.Options() == options, "the options are the arguments that begin with '-'");
  Require(line.ParameterCount() == parameters.size(), "every other argument is a parameter");
  for (std::size_t n = 1; n <= parameters.size() + 1; ++n) {
    const std::string_view want =
        n <= parameters.size() ? std::string_view(parameters[n - 1]) : std::string_view();
    Require(line.CommandParameter(n) == want, "an argument is its parameter byte for byte");
  }
  CapturedConsole console;
  MemoryFileSystem files;
  FileOutput output(files);
  auto state = std::make_unique<RunState>(console, files, output);
  const StartOutcome outcome = StartRun(*state, line);
  bool check = false;
  bool other_option = false;
  for (const std::string& option : options) {
    check = check || option == "--check";
    other_option = other_option || !IsShapingOption(option) || !ShapesValidly(option) ||
                   option == "--for=list";
  }
  if (outcome == StartOutcome::kGoOn) {
    Require(!other_option, "no run goes on past an option but those that shape it");
    Require(state->input_path == parameters[0] &&
                state->output_path == (check ? std::string() : parameters[1]),
            "the files are opened by the arguments as given");
    Require(parameters[0] != "-" && (check || parameters[1] != "-"), "a lone '-' names no file");
  }
  if (other_option) {
    Require(outcome == StartOutcome::kAnswered || outcome == StartOutcome::kUsage,
            "an option is answered or refused before anything is opened");
  }
}

// The input cut at its first NUL byte into a program name and a tail (all of it the name when
// there is none), put together as a Windows command line is, with the name quoted and without.
void CheckProgramName(std::string_view bytes) {
  const std::size_t cut = bytes.find('\0');
  std::string name(bytes.substr(0, cut));
  const std::string_view tail =
      cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
  // A quoted name holds anything but a quote: the tail starts right after its closing quote.
  std::erase(name, '"');
  const std::string quoted = "\"" + name + "\"" + std::string(tail);
  Require(TailAfterProgramName(quoted) == tail, "a quoted name ends at its closing quote");
  Require(TailAfterProgramName("\"" + name).empty(), "a name never closed leaves no tail");
  // A plain name ends at the first blank or TAB, which the tail keeps.
  std::erase_if(name, [](char c) { return c == ' ' || c == '\t'; });
  if (name.empty()) name = "brevor";
  const char separator = (bytes.size() % 2 == 0) ? ' ' : '\t';
  const std::string plain = name + separator + std::string(tail);
  Require(TailAfterProgramName(plain) == std::string(1, separator) + std::string(tail),
          "a plain name ends at the first blank or TAB, which the tail keeps");
  Require(TailAfterProgramName(name).empty(), "a name alone leaves no tail");
  const CommandLine from_line(TailAfterProgramName(quoted));
  const CommandLine from_tail(tail);
  for (std::size_t n = 0; n <= from_tail.ParameterCount() + 1; ++n) {
    Require(from_line.CommandParameter(n) == from_tail.CommandParameter(n),
            "the parameters are the tail's own");
  }
}

}  // namespace
}  // namespace brevor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  brevor::fuzz::CheckTail(bytes);
  brevor::fuzz::CheckArguments(bytes);
  brevor::fuzz::CheckProgramName(bytes);
  return 0;
}
