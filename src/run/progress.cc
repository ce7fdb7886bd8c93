#include "run/progress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>

#include "text/field/text_ops.h"
#include "text/number/number.h"

namespace brevor {
namespace {

constexpr std::size_t kBarScale = 50;
// 50 medium-shade characters of code page 437.
constexpr std::string_view kBarRun =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1";
static_assert(kBarRun.size() == kBarScale);
// The same 50 as U+2592 in UTF-8, for a terminal that shows no code page 437.
constexpr std::string_view kUtf8Shade = "\xE2\x96\x92";
constexpr auto kUtf8BarBytes = [] {
  std::array<char, kUtf8Shade.size() * kBarScale> run{};
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = kUtf8Shade[i % kUtf8Shade.size()];
  return run;
}();
constexpr std::string_view kUtf8BarRun(kUtf8BarBytes.data(), kUtf8BarBytes.size());
constexpr std::string_view kClosingBlanks = "                                                     ";
static_assert(kClosingBlanks.size() == 53);

struct Figures {
  std::size_t bar;  // 0 to 50
  std::string percentage;
};

// The meter's figures in the real arithmetic: every step rounded toward zero, the bar with
// the near-integer correction of ToLong and the percentage without it.
Figures RealFigures(std::int64_t done, std::int64_t total) {
  const Real ratio = Divide(Real::FromInteger(done), Real::FromInteger(total));
  const std::int32_t bar = ToLong(ratio * Real::FromInteger(kBarScale));
  return {bar <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(bar), kBarScale),
          FormatNumber(IntegerPart(ratio * Real::FromInteger(100)))};
}

// The same figures in integers, for every input up to 2^45 bytes. There the rounded ratio is
// exact when done / total is a binary fraction, and otherwise falls short of it by less than
// 2^-60 of it, while any fraction of 50 or 100 times done / total that is not zero is at
// least 1 / total. So the bar is floor(50 * done / total), and the percentage is
// floor(100 * done / total), one less when that quotient is whole but done / total is no
// binary fraction.
constexpr std::int64_t kExactTotal = std::int64_t{1} << 45;

bool IsBinaryFraction(std::int64_t done, std::int64_t total) {
  const std::int64_t denominator = total / std::gcd(done, total);
  return (denominator & (denominator - 1)) == 0;
}

Figures MeterFigures(std::int64_t done, std::int64_t total) {
  if (total <= 0 || total > kExactTotal || done < 0 || done > total) {
    return RealFigures(done, total);
  }
  std::int64_t percentage = 100 * done / total;
  if (100 * done % total == 0 && !IsBinaryFraction(done, total)) --percentage;
  return {kBarScale * static_cast<std::size_t>(done) / static_cast<std::size_t>(total),
          std::to_string(percentage)};
}

// The first BytesDone after `done` whose meter line may differ from that of `done`: the next
// step of the bar or the percentage, or the next quotient 100 * done / total that is whole
// (where the percentage may fall short by one).
std::int64_t SameMeterUntil(std::int64_t done, std::int64_t total) {
  if (total <= 0 || total > kExactTotal || done < 0 || done >= total) return done + 1;
  if (100 * done % total == 0) return done + 1;
  const std::int64_t percentage = 100 * done / total;
  constexpr auto kScale = static_cast<std::int64_t>(kBarScale);
  const std::int64_t bar = kScale * done / total;
  const std::int64_t next_percentage = ((percentage + 1) * total + 99) / 100;
  const std::int64_t next_bar = ((bar + 1) * total + kScale - 1) / kScale;
  const std::int64_t whole_step = total / std::gcd(std::int64_t{100}, total);
  const std::int64_t next_whole = (done / whole_step + 1) * whole_step;
  return std::min({next_percentage, next_bar, next_whole});
}

}  // namespace

std::string MeterLine(std::int64_t done, std::int64_t total) {
  const Figures figures = MeterFigures(done, total);
  return Join(kBarRun.substr(0, figures.bar), " ", figures.percentage, "%\r");
}

void ShowProgress(MeterMemo& memo, std::int64_t BytesDone, std::int64_t BytesTotal,
                  Console& console) {
  const std::int64_t done = BytesDone;
  if (memo.total != BytesTotal || done < memo.from || done >= memo.until) {
    // Built in the memo: this runs once for every input line.
    const Figures figures = MeterFigures(done, BytesTotal);
    const std::string_view bar = console.ShadeInUtf8()
                                     ? kUtf8BarRun.substr(0, kUtf8Shade.size() * figures.bar)
                                     : kBarRun.substr(0, figures.bar);
    std::size_t size = 0;
    for (const std::string_view part :
         {bar, std::string_view(" "), std::string_view(figures.percentage),
          std::string_view("%\r")}) {
      const std::size_t kept = std::min(part.size(), memo.bytes.size() - size);
      std::memcpy(memo.bytes.data() + size, part.data(), kept);
      size += kept;
    }
    memo.total = BytesTotal;
    memo.from = done;
    memo.until = SameMeterUntil(done, BytesTotal);
    memo.size = size;
  }
  TypeText(console, std::string_view(memo.bytes.data(), memo.size));
}

void ShowFinalProgress(std::int64_t BytesDone, std::int64_t BytesTotal, Console& console) {
  TypeText(console,
           Join(MeterFigures(BytesDone, BytesTotal).percentage, "%", kClosingBlanks, "\r"));
}

}  // namespace brevor
