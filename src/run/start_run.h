// The first stage of every run: banner, file names, usage text and line length.
#ifndef BREVOR_RUN_START_RUN_H_
#define BREVOR_RUN_START_RUN_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "run/run_state.h"
#include "text/command/command_line.h"

namespace brevor {

enum class StartOutcome {
  kGoOn,      // the names and the line length are taken
  kUsage,     // a file name is missing; the usage text was typed
  kAnswered,  // a word asked for the help or the version, which was typed
  kRefused,   // standard output writes into one of the files: nothing was typed to it
};

/// What a command line asks for: its options, and the parameters that are left.
struct Request {
  bool check = false;                        // --check
  bool keep_empty = false;                   // --keep-empty
  bool lf = false;                           // --lf
  std::optional<std::string_view> layout;    // --layout=WORD, the last one given
  std::optional<std::string_view> importer;  // --for=WORD, the last one given
  bool list_importers = false;               // --for=list
  /// The first --layout or --for whose word names nothing there is: a slip, however many
  /// good ones come after it.
  std::string_view unknown_shape;
  /// The help or version word, or the option the program does not know, that decides the run
  /// before anything else is looked at; empty when there is none.
  std::string_view decisive;
  /// The parameters in order, without the options (views into the command line).
  std::vector<std::string_view> operands;

  /// Parameter n (1 is the first), or the empty text when there are fewer.
  std::string_view Operand(std::size_t n) const {
    return n == 0 || n > operands.size() ? std::string_view() : operands[n - 1];
  }
};

/// Reads the options. Arguments a shell cut (POSIX) have theirs already apart: the first that
/// is a help or version word or unknown decides; a lone help or version word ("/?") is one
/// too. A cut tail (Windows) has no option syntax: the words --check and --keep-empty at its
/// start are options, and a help or version word anywhere in it decides; every other word is
/// a parameter, as the tail was cut.
Request ReadRequest(const CommandLine& command_line);

/// Types the banner and takes the names and line length from the command line. A help word
/// (--help, -h, -?, /?) gets the help; a version word (--version, -V) gets the name, version,
/// copyright and licence. A check (--check) types no banner and takes the listing and the line
/// length alone. Before anything is typed, the standard streams are compared with the files:
/// where one writes into either file, the run may open neither (run.streams_into_files says
/// which stream).
StartOutcome StartRun(RunState& run, const CommandLine& command_line);

/// What StatusAtStart gives for a run that goes on.
inline constexpr int kGoesOn = -1;

/// The exit status of a run that ends at its start: 2 after the usage text, 0 after the help
/// or version, 1 when refused; kGoesOn when it goes on.
int StatusAtStart(StartOutcome outcome);

/// The version the build gives the program, as the banner shows it.
std::string_view ProgramVersion();

}  // namespace brevor

#endif  // BREVOR_RUN_START_RUN_H_
