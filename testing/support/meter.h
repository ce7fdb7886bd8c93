// What the progress meter shows for `done` of `total` bytes, worked out in whole numbers: the
// figures the tests hold the meter, and the real arithmetic it stands for, to. The bar is
// floor(50 * done / total) and the percentage floor(100 * done / total), one less when that
// quotient is whole but done / total has no exact base-2 form (its reduced denominator is not
// a power of two), where the real arithmetic's truncated steps fall just short of it.
#ifndef BREVOR_TESTING_SUPPORT_METER_H_
#define BREVOR_TESTING_SUPPORT_METER_H_

#include <cstdint>
#include <numeric>
#include <string>

namespace brevor::testing {

/// For 0 <= done <= total; 0 when total is 0.
inline std::int64_t ExpectedMeterBar(std::int64_t done, std::int64_t total) {
  if (total == 0) return 0;
  using Wide = unsigned __int128;
  return static_cast<std::int64_t>(static_cast<Wide>(done) * 50 / static_cast<Wide>(total));
}

/// For 0 <= done <= total; 0 when total is 0.
inline std::int64_t ExpectedMeterPercentage(std::int64_t done, std::int64_t total) {
  if (total == 0) return 0;
  using Wide = unsigned __int128;
  const Wide scaled = static_cast<Wide>(done) * 100;
  auto percentage = static_cast<std::int64_t>(scaled / static_cast<Wide>(total));
  const std::int64_t denominator = total / std::gcd(done, total);
  if (scaled % static_cast<Wide>(total) == 0 && (denominator & (denominator - 1)) != 0) {
    --percentage;
  }
  return percentage;
}

/// The meter line as a file gets it: the bar in shade bytes 0xB1, a blank, the percentage and
/// a lone CR.
inline std::string ExpectedMeterLine(std::int64_t done, std::int64_t total) {
  return std::string(static_cast<std::size_t>(ExpectedMeterBar(done, total)), '\xB1') + " " +
         std::to_string(ExpectedMeterPercentage(done, total)) + "%\r";
}

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_METER_H_
