#include "run/progress.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/captured_console.h"
#include "testing/exact_meter.h"
#include "testing/support/shade.h"

namespace brevor {
namespace {

std::string Bar(std::size_t n) {
  return std::string(n, '\xB1');
}

std::string Meter(std::int64_t done, std::int64_t total, bool final, bool shade_in_utf8 = false) {
  CapturedConsole console(shade_in_utf8);
  if (final) {
    ShowFinalProgress(done, total, console);
  } else {
    MeterMemo memo;
    ShowProgress(memo, done, total, console);
  }
  return console.bytes();
}

TEST(Progress, MeterLines) {
  struct Case {
    std::int64_t done, total;
    std::string want;
  };
  const Case cases[] = {
      {1, 3, Bar(16) + " 33%\r"},
      {2, 4, Bar(25) + " 50%\r"},
      {1, 5, Bar(10) + " 19%\r"},  // the ratio has no exact binary form
      {7, 100, Bar(3) + " 6%\r"},
      {25, 100, Bar(12) + " 25%\r"},
      {5, 5, Bar(50) + " 100%\r"},
      {1, 101, " 0%\r"},
      {0, 0, " 0%\r"},
      {3'000'000'000, 6'000'000'000, Bar(25) + " 50%\r"},  // beyond 32 bits
      {6'000'000'000, 6'000'000'000, Bar(50) + " 100%\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Meter(c.done, c.total, false), c.want) << c.done << " of " << c.total;
  }
}

// On a UTF-8 console every bar length, empty and full included, differs from the line a file gets
// only in its shades; the closing line, which has no bar, is the same.
TEST(Progress, Utf8ShadeChangesOnlyTheBar) {
  for (std::int64_t done = 0; done <= 50; ++done) {
    SCOPED_TRACE(done);
    const std::string in_a_file = Meter(done, 50, false, false);
    ASSERT_EQ(in_a_file, MeterLine(done, 50));
    ASSERT_EQ(in_a_file.find_first_not_of('\xB1'), static_cast<std::size_t>(done));
    EXPECT_EQ(Meter(done, 50, false, true), testing::WithUtf8Shade(in_a_file));
    EXPECT_EQ(Meter(done, 50, true, true), Meter(done, 50, true, false));
  }
  EXPECT_EQ(Meter(1, 3, false, true), testing::WithUtf8Shade(std::string(16, '\xB1')) + " 33%\r");
}

TEST(Progress, ClosingLine) {
  const std::string blanks(53, ' ');
  EXPECT_EQ(Meter(0, 0, true), "0%" + blanks + "\r");
  EXPECT_EQ(Meter(9, 9, true), "100%" + blanks + "\r");
  EXPECT_EQ(Meter(1, 5, true), "19%" + blanks + "\r");
}

}  // namespace
}  // namespace brevor

namespace brevor {
namespace {

// The integer figures against the real arithmetic they stand for, around every bar step and
// every whole percentage, for small and large listings.
TEST(Progress, IntegerFiguresEqualTheRealArithmetic) {
  std::mt19937_64 random(45);
  std::vector<std::int64_t> totals = {1, 2, 3, 5, 7, 10, 64, 100, 101, 255, 1000, 4096, 12345};
  for (int i = 0; i < 300; ++i)
    totals.push_back(1 + static_cast<std::int64_t>(random() % (std::uint64_t{1} << (1 + i % 45))));
  totals.push_back(std::int64_t{1} << 45);
  for (const std::int64_t total : totals) {
    std::vector<std::int64_t> dones = {0, total, total - 1, 1};
    for (std::int64_t k = 1; k < 100; ++k) {
      const std::int64_t at = static_cast<std::int64_t>(static_cast<__int128>(total) * k / 100);
      for (std::int64_t d = at - 1; d <= at + 1; ++d) dones.push_back(d);
    }
    for (int j = 0; j < 20; ++j)
      dones.push_back(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(total + 1)));
    for (const std::int64_t done : dones) {
      if (done < 0 || done > total) continue;
      ASSERT_EQ(MeterLine(done, total), testing::ExactMeterLine(done, total))
          << done << " of " << total;
    }
  }
}

// One run redraws the meter for every line; a line it repeats must be the line a fresh
// computation gives, across every step of the bar and the percentage and every whole quotient.
TEST(Progress, RepeatedMeterLinesStayExact) {
  std::mt19937_64 random(7);
  for (const std::int64_t total :
       {1, 2, 3, 7, 50, 99, 100, 101, 199, 200, 250, 1000, 4096, 12345, 70001}) {
    CapturedConsole console;
    MeterMemo memo;
    std::int64_t done = 0;
    while (done <= total) {
      const std::size_t before = console.bytes().size();
      ShowProgress(memo, done, total, console);
      ASSERT_EQ(console.bytes().substr(before), MeterLine(done, total)) << done << " of " << total;
      // Small listings step by single bytes, larger ones by line-sized steps.
      done += total < 5000 ? 1 : 1 + static_cast<std::int64_t>(random() % 90);
    }
  }
}

}  // namespace
}  // namespace brevor
