// The command line cut into numbered parameters.
#ifndef BREVOR_TEXT_COMMAND_COMMAND_LINE_H_
#define BREVOR_TEXT_COMMAND_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace brevor {

class CommandLine {
 public:
  /// Cuts the command tail (what follows the program name, as typed) into words once.
  explicit CommandLine(std::string_view tail);

  /// Word n (1 is the first), or the empty text when there are fewer words.
  std::string_view CommandParameter(std::size_t n) const;
  /// How many words there are, empty ones included.
  std::size_t ParameterCount() const { return words_.size(); }
  /// Whether a comma outside quotes cut the tail somewhere (so it held more than one argument,
  /// even where the words after it are empty).
  bool CutAtComma() const { return cut_at_comma_; }

 private:
  std::vector<std::string> words_;
  bool cut_at_comma_ = false;
};

/// Forms the command tail from arguments the platform already cut into words, so that cutting
/// it again gives the words a user would get by typing them at a console: each argument follows
/// one blank, quoted (inner quotes doubled) when it is empty or holds a blank or a quote.
std::string CommandTailFromArguments(const std::vector<std::string_view>& arguments);

}  // namespace brevor

#endif  // BREVOR_TEXT_COMMAND_COMMAND_LINE_H_
