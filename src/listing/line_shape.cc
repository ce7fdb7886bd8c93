/*
 * Tells line layouts apart by fixed columns alone, changing nothing in the line. HasSizeAndDate is
 * the base test: the header check negates it, and the check for a name without a period ends with
 * it.
 */
#include "listing/line_shape.h"

#include <cstddef>
#include <string_view>

#include "text/field/text_ops.h"

namespace brevor {
namespace {

// Columns counted from 0 here: the name is 0 to 11, the size ends in 20, the date is 23 to 30.
constexpr std::size_t kNameColumns = 12;
constexpr std::size_t kSizeEnd = 20;
constexpr std::size_t kDateStart = 23;
constexpr std::size_t kContinuationIndent = 31;
constexpr std::size_t kDescriptionEnd = 83;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A digit, or the blank that stands for a leading zero.
bool IsDigitOrBlank(char c) {
  return IsDigit(c) || c == ' ';
}

bool HasRule(std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool rule = c == '=' || c == '-' || c == '*';
    // A repeated mark lengthens the run and a different mark starts again at 1: "===" reaches 3,
    // "==-" falls back to 1.
    run = rule && i > 0 && text[i - 1] == c ? run + 1 : (rule ? 1 : 0);
    if (run >= 3) return true;
  }
  return false;
}

}  // namespace

bool HasSizeAndDate(const DescriptionField& line) {
  const char* const p = line.data();
  std::size_t first = kSizeEnd;
  if (!IsDigit(p[first])) return false;
  while (first > kNameColumns && IsDigit(p[first - 1])) --first;
  // Anything but blanks before the last group of digits fails, so a size written "1,234" is
  // refused.
  for (std::size_t i = kNameColumns; i < first; ++i) {
    if (p[i] != ' ') return false;
  }
  if (p[kSizeEnd + 1] != ' ' || p[kSizeEnd + 2] != ' ') return false;
  const char* const d = p + kDateStart;
  // Only the shape counts, not the range: "99-99-99" passes, as does " 1- 5-94".
  return IsDigitOrBlank(d[0]) && IsDigit(d[1]) && d[2] == '-' && IsDigitOrBlank(d[3]) &&
         IsDigit(d[4]) && d[5] == '-' && IsDigit(d[6]) && IsDigit(d[7]);
}

bool LooksLikeHeader(const DescriptionField& line) {
  return !HasSizeAndDate(line) || HasRule(line.view().substr(0, kNameColumns));
}

bool LooksLikeEntryWithoutPeriod(const DescriptionField& line) {
  const std::string_view name = line.view().substr(0, kNameColumns);
  if (name[0] == ' ' || name.find('.') != std::string_view::npos) return false;
  const std::size_t blank = name.find(' ');
  // After the first blank only blanks may follow, so "READ ME" fails, while a name filling all 12
  // columns has no blank and goes on to the size and date.
  if (blank != std::string_view::npos && !IsBlank(name.substr(blank))) return false;
  return HasSizeAndDate(line);
}

bool HasTextBeforeContinuation(const DescriptionField& line) {
  return !IsBlank(line.view().substr(0, kContinuationIndent));
}

bool HasTextPastDescription(const DescriptionField& line) {
  return !IsBlank(line.view().substr(kDescriptionEnd));
}

}  // namespace brevor
