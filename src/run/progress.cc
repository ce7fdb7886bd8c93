#include "run/progress.h"

#include <string>

#include "text/number.h"
#include "text/text_ops.h"

namespace brevor {
namespace {

constexpr std::size_t kBarScale = 50;
// 50 medium-shade characters of code page 437.
constexpr std::string_view kBarRun =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1";
static_assert(kBarRun.size() == kBarScale);
constexpr std::string_view kClosingBlanks = "                                                     ";
static_assert(kClosingBlanks.size() == 53);

Real Ratio(const RunState& run) {
  return Divide(Real::FromInteger(run.BytesDone), Real::FromInteger(run.BytesTotal));
}

std::string PercentageText(Real ratio) {
  return FormatNumber(IntegerPart(ratio * Real::FromInteger(100)));
}

}  // namespace

void ShowProgress(RunState& run) {
  const Real ratio = Ratio(run);
  const std::int32_t bar = ToLong(ratio * Real::FromInteger(kBarScale));
  const std::size_t bar_bytes =
      bar <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(bar), kBarScale);
  TypeText(run.console, Join(kBarRun.substr(0, bar_bytes), " ", PercentageText(ratio), "%\r"));
}

void ShowFinalProgress(RunState& run) {
  TypeText(run.console, Join(PercentageText(Ratio(run)), "%", kClosingBlanks, "\r"));
}

}  // namespace brevor
