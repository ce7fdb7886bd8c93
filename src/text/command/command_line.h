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
  /// byte.
  static CommandLine FromArguments(std::vector<std::string> arguments);

  /// Word n (1 is the first), or the empty text when there are fewer words.
  std::string_view CommandParameter(std::size_t n) const;
  /// How many words there are, empty ones included.
  std::size_t ParameterCount() const { return words_.size(); }
  /// Whether a comma outside quotes cut the tail somewhere (so it held more than one argument,
  /// even where the words after it are empty).
  bool CutAtComma() const { return cut_at_comma_; }

 private:
  CommandLine() = default;

  std::vector<std::string> words_;
  bool cut_at_comma_ = false;
};

}  // namespace brevor

#endif  // BREVOR_TEXT_COMMAND_COMMAND_LINE_H_
