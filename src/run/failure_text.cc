/*
 * Puts a failure into plain words and hands them to the console. Reason chooses the wording from
 * the error's cause and codes, and TypeFailure types the caller's line before reporting name and
 * reason. TypeOutOfMemory bypasses both.
 */
#include "run/failure_text.h"

#include "os/system_error.h"
#include "run/conversion_run.h"
#include "text/field/text_ops.h"

namespace brevor {

std::string Grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  // For 1234567, commas go in at index 1 (six digits left) and index 4 (three left), giving
  // 1,234,567.
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // A comma before every group of three digits that has a digit before it.
    if (at != 0 && (digits.size() - at) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[at]);
  }
  return grouped;
}

std::string Reason(const ErrorState& error, std::uint64_t lines_read) {
  switch (error.Cause) {
    case FailureCause::kHeldByThisRun:
      return "the output is the input";
    case FailureCause::kHeldElsewhere:
      return "held by another program or run";
    case FailureCause::kNotAFile:
      if (error.SystemError != 0) return SystemErrorText(error.SystemError);
      return "not a regular file; the listing to read must be a file";
    case FailureCause::kQueueFull:
      return Join("more than 65,535 description lines for one entry, at input line ",
                  Grouped(lines_read));
    case FailureCause::kHoldsOtherLines:
      return "holds lines that are not file entries (a DIR listing?); not emptied: delete it, "
             "or name another output";
    case FailureCause::kSizeUnknown:
      return "its size reads 0 but it holds data; copy it to a file first";
    case FailureCause::kSystem:
      break;
  }
  // Reached by kSystem and by a cause without a case above. The system's number is tried first;
  // LastErrorCode decides only when that number is 0.
  if (error.SystemError != 0) return SystemErrorText(error.SystemError);
  if (error.LastErrorCode == kInsufficientMemory) return std::string(kOutOfMemoryText);
  return std::string(ErrorCodeText(error.LastErrorCode));
}

void TypeFailure(Console& console, std::string_view line, std::string_view name,
                 const ErrorState& error, std::uint64_t lines_read) {
  TypeText(console, line);
  console.ReportFailure(Join(name, ": ", Reason(error, lines_read)));
}

void TypeOutOfMemory(Console& console) {
  // Passes ready-made texts only: joining strings, as TypeFailure does, could itself fail for want
  // of memory.
  TypeText(console, kOutOfMemoryLine);
  console.ReportFailure(kOutOfMemoryText);
}

}  // namespace brevor
