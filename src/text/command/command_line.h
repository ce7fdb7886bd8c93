// The command line cut into numbered parameters.
#ifndef BREVOR_TEXT_COMMAND_COMMAND_LINE_H_
#define BREVOR_TEXT_COMMAND_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace brevor {

class CommandLine {
 public:
  /// Cuts the command tail (what follows the program name, as typed at a console that hands
  /// the program its line whole, as Windows does) into words once: blanks and commas separate
  /// them, double quotes hold them together.
  explicit CommandLine(std::string_view tail);

  /// The words a shell has already cut (POSIX), each one parameter exactly as given: a blank,
  /// a comma or a quote inside one is part of it, and it names the file it spells byte for
  /// byte. An argument that begins with '-' and is more than that is an option, not a
  /// parameter, until an argument "--", which ends the options and is itself neither.
  static CommandLine FromArguments(std::vector<std::string> arguments);

  /// Word n (1 is the first), or the empty text when there are fewer words.
  std::string_view CommandParameter(std::size_t n) const;
  /// How many words there are, empty ones included.
  std::size_t ParameterCount() const { return words_.size(); }
  /// Whether a comma outside quotes cut the tail somewhere (so it held more than one argument,
  /// even where the words after it are empty).
  bool CutAtComma() const { return cut_at_comma_; }
  /// The options, in the order given (only arguments a shell cut have any).
  const std::vector<std::string>& Options() const { return options_; }
  /// Whether a "--" ended the options: every word after it is a parameter as it stands.
  bool OptionsEnded() const { return options_ended_; }
  /// Whether the words are arguments a shell cut (FromArguments), not a cut tail.
  bool CutByShell() const { return cut_by_shell_; }

 private:
  CommandLine() = default;

  std::vector<std::string> words_;
  std::vector<std::string> options_;
  bool cut_at_comma_ = false;
  bool options_ended_ = false;
  bool cut_by_shell_ = false;
};

}  // namespace brevor

#endif  // BREVOR_TEXT_COMMAND_COMMAND_LINE_H_
