#include "run/failure_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace brevor {
namespace {

// Counts in the summary and in the failure texts: a comma before every group of three digits
// but the first, and never one in front, whatever the number of digits.
TEST(Grouped, PutsACommaBeforeEveryThreeDigitsButAtTheFront) {
  const struct {
    std::uint64_t n;
    std::string_view shown;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {42, "42"},
      {999, "999"},
      {1000, "1,000"},
      {65535, "65,535"},
      {100000, "100,000"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {123456789, "123,456,789"},
      {1234567890, "1,234,567,890"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(Grouped(c.n), c.shown) << c.n;
}

}  // namespace
}  // namespace brevor
