#include "text/command/command_line.h"

namespace brevor {
namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == ',';
}

}  // namespace

CommandLine::CommandLine(std::string_view tail) {
  std::size_t i = 0;
  const std::size_t size = tail.size();
  while (true) {
    for (; i < size && IsSeparator(tail[i]); ++i) cut_at_comma_ |= tail[i] == ',';
    if (i >= size) return;
    std::string word;
    // A word ends at a separator, at the end of the tail, or right after a closing quote.
    while (i < size && !IsSeparator(tail[i])) {
      if (tail[i] != '"') {
        word.push_back(tail[i++]);
        continue;
      }
      ++i;  // the opening quote
      bool closed = false;
      while (i < size) {
        if (tail[i] == '"') {
          if (i + 1 < size && tail[i + 1] == '"') {
            word.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        word.push_back(tail[i++]);
      }
      if (!closed) {
        // An unclosed quote runs to the end of the tail; no word follows it.
        words_.push_back(std::move(word));
        return;
      }
      break;
    }
    words_.push_back(std::move(word));
  }
}

std::string_view CommandLine::CommandParameter(std::size_t n) const {
  if (n == 0 || n > words_.size()) return {};
  return words_[n - 1];
}

CommandLine CommandLine::FromArguments(std::vector<std::string> arguments) {
  CommandLine line;
  line.cut_by_shell_ = true;
  for (std::string& argument : arguments) {
    if (!line.options_ended_ && argument == "--") {
      line.options_ended_ = true;
    } else if (!line.options_ended_ && argument.size() > 1 && argument[0] == '-') {
      line.options_.push_back(std::move(argument));
    } else {
      line.words_.push_back(std::move(argument));
    }
  }
  return line;
}

}  // namespace brevor
