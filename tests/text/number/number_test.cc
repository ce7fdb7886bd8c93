/*
 * Checks the 64-bit-significand real number type Real and the functions built on it against values
 * known exactly. Most tests are tables: the helpers N, Pow2 and Bits build an input and the exact
 * bit pattern expected, and a loop compares the two. Arithmetic and order come first, because the
 * later groups compute their inputs with those operators. Then come text reading, near equality,
 * the conversions to whole numbers, Divide and formatting, with the progress meter figures as a
 * use of several of them together. Two tests go beyond tables: one compares random sums with
 * 128-bit integers, the other sweeps meter totals up to 2^45.
 */
#include "text/number/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "testing/support/meter.h"

namespace brevor {

// A failure shows a real by its parts: the significand as an integer and its power of two.
static void PrintTo(Real r, std::ostream* os) {
  // Exponent() belongs to the top bit of the significand, so 63 comes off it to give the power
  // that goes with the significand read as an integer: 1 prints as 0x8000000000000000 * 2^-63. The
  // stream is set back to decimal before the exponent is written.
  if (r.IsZero()) {
    *os << "0";
  } else if (r.IsInfinite()) {
    *os << (r.IsNegative() ? "-inf" : "inf");
  } else {
    *os << (r.IsNegative() ? "-" : "") << "0x" << std::hex << r.Significand() << std::dec << " * 2^"
        << r.Exponent() - 63;
  }
}

namespace {

// The significand with only its top bit set. At exponent e it stands for 2^63 * 2^(e - 63) = 2^e.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Whole numbers of the int64 range convert without loss, INT64_MIN included, so N can serve as an
// exact expected value.
Real N(std::int64_t v) {
  return Real::FromInteger(v);
}
// 2^e exactly.
Real Pow2(std::int64_t e) {
  return Real::FromParts(false, e, kTop);
}
// The value is significand * 2^(exponent - 63). For example Bits(1, 0xE000000000000000) is 1.75 *
// 2 = 3.5. Expected results are written this way where the last bit matters.
Real Bits(std::int64_t exponent, std::uint64_t significand, bool negative = false) {
  return Real::FromParts(negative, exponent, significand);
}
// Doubling this, or adding it to itself, has to give infinity.
const Real kLargest = Bits(Real::kMaxExponent, kAllOnes);
// There are no gradually shrinking values below this one: half of it is expected to be zero.
const Real kSmallest = Pow2(Real::kMinExponent);

// --- Arithmetic: every result is cut toward zero to 64 bits. ---

struct ArithmeticCase {
  // The expression in words. The operators have already run when the row is built, so a failure
  // message could not show the operands otherwise.
  const char* what;
  Real got;
  Real want;
};

// None of these results needs more than 64 significant bits, so cutting must not change any of
// them. 2^64 - 1 is the tightest case, as it uses all 64.
TEST(NumberArithmetic, ExactResultsAndSigns) {
  const ArithmeticCase cases[] = {
      {"2 + 3", N(2) + N(3), N(5)},
      {"-7 + 3", N(-7) + N(3), N(-4)},
      {"3 - 7", N(3) - N(7), N(-4)},
      {"-3 - -7", N(-3) - N(-7), N(4)},
      {"-2 * -3", N(-2) * N(-3), N(6)},
      {"-2 * 3", N(-2) * N(3), N(-6)},
      {"-6 / 3", N(-6) / N(3), N(-2)},
      {"7 / 2", N(7) / N(2), Bits(1, 0xE000000000000000)},
      {"1 / 2^40", N(1) / Pow2(40), Pow2(-40)},
      {"2^40 * 2^-40", Pow2(40) * Pow2(-40), N(1)},
      {"int64 max - (max - 1)", N(INT64_MAX) - N(INT64_MAX - 1), N(1)},
      {"int64 min", N(INT64_MIN), Bits(63, kTop, true)},
      {"2^64 - 1 fits", Pow2(64) - N(1), Bits(63, kAllOnes)},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's text
  // tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(NumberArithmetic, InexactResultsAreCutTowardZero) {
  // The quotient is 0xAAAAAAAAAAAAAAAA * 2^-65. Three times that significand is
  // 0x1FFFFFFFFFFFFFFFE, whose lowest bit is zero, so the product below is exact and still falls
  // one unit short of 1. The meter tests depend on this kind of shortfall.
  const Real third = N(1) / N(3);
  const ArithmeticCase cases[] = {
      // Round-to-nearest would end these in ...AB, ...CD.
      {"1 / 3", third, Bits(-2, 0xAAAAAAAAAAAAAAAA)},
      {"-1 / 3", N(-1) / N(3), Bits(-2, 0xAAAAAAAAAAAAAAAA, true)},
      {"2 / 3", N(2) / N(3), Bits(-1, 0xAAAAAAAAAAAAAAAA)},
      {"1 / 5", N(1) / N(5), Bits(-3, 0xCCCCCCCCCCCCCCCC)},
      {"(1 / 3) * 3 stays below 1", third * N(3), Bits(-1, kAllOnes)},
      // 2^64 + 2^34 + 3 drops exactly half a unit with an odd significand: nearest-even would
      // round up.
      {"(2^32 + 1) * (2^32 + 3)", N(0x100000001) * N(0x100000003), Bits(64, 0x8000000200000001)},
      {"2^65 - 1", Pow2(65) - N(1), Bits(64, kAllOnes)},
      {"-2^65 + 1", N(1) - Pow2(65), Bits(64, kAllOnes, true)},
      {"2^64 + 1 loses the 1", Pow2(64) + N(1), Pow2(64)},
      {"-2^64 - 1 loses the 1", N(-1) - Pow2(64), -Pow2(64)},
      // A far smaller subtrahend still pulls the result below 2^64.
      {"2^64 - 2^-100", Pow2(64) - Pow2(-100), Bits(63, kAllOnes)},
      {"2^64 - 2^-1000", Pow2(64) - Pow2(-1000), Bits(63, kAllOnes)},
      {"(2^64 - 1) * (2^64 - 1)", Bits(63, kAllOnes) * Bits(63, kAllOnes),
       Bits(127, 0xFFFFFFFFFFFFFFFE)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Operands whose exponents lie up to 127 apart, added and subtracted in either order and with
// either sign, against the exact result in 128-bit integers cut toward zero to 64 bits. The
// smaller operand is a k-bit integer m times 2^u, the larger a 64-bit integer s times
// 2^(u + d): in units of 2^u the exact result is s * 2^d +- m, below 2^128 for d up to 64.
TEST(NumberArithmetic, FarApartSumsAndDifferencesAreCutTowardZero) {
  using Wide = unsigned __int128;
  // The fixed seed makes a failing pair of operands come up again on the next run.
  std::mt19937_64 random(1234);
  // Mostly bit patterns whose bits below the kept 64 are all zero or all ones, where a result
  // that is rounded up instead of cut shows.
  const auto integer = [&random](int bits) {
    // A number of exactly the given bit length, so bits must be 1 to 64; 0 would shift by -1. With
    // bits = 1 the mask below is 0 and the result is 1 in each case.
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    const std::uint64_t below = top - 1;
    switch (random() % 5) {
      case 0:
        return top;
      case 1:
        return top | (below & 1);
      case 2:
        return top | below;
      case 3:
        // The shift binds tighter than &, and % tighter than the shift, so this clears a run of 0
        // to 63 low bits of the random value. Such numbers end in long runs of zeros.
        return top | (random() & below & ~std::uint64_t{0} << random() % 64);
      default:
        return top | (random() & below);
    }
  };
  // Index of the highest set bit, 0 to 127. It gives -1 for zero, which cut_sum handles before
  // calling it.
  const auto top_bit = [](Wide v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? 127 - std::countl_zero(high)
                     : 63 - std::countl_zero(static_cast<std::uint64_t>(v));
  };
  struct Signed {
    // The sign is kept apart because Wide is unsigned and the sums need all of its 128 bits.
    bool negative;
    Wide magnitude;  // in units of 2^u
  };
  for (int i = 0; i < 100000; ++i) {
    // The limit of 64 is what keeps the sum in range: at worst (2^64 - 1) * 2^64 + (2^64 - 1) =
    // 2^128 - 1, which just fits.
    const int d = static_cast<int>(random() % 65);
    const int k = 1 + static_cast<int>(random() % 64);
    // u stays within -300 to 300, far from the ends of Real's exponent range, so overflow and
    // underflow play no part in this comparison.
    const std::int64_t u = static_cast<std::int64_t>(random() % 601) - 300;
    const std::uint64_t s = integer(64);
    const std::uint64_t m = integer(k);
    const bool x_negative = random() % 2 != 0;
    const bool y_negative = random() % 2 != 0;
    const Real x = Bits(u + d + 63, s, x_negative);
    // m may have fewer than 64 bits, so its top bit is often not bit 63. The check relies on
    // FromParts accepting such a significand and still giving m * 2^u.
    const Real y = Bits(u + 63, m, y_negative);
    // The cast has to come before the shift: d can be 64, and a 64-bit value must not be shifted
    // that far.
    const Signed exact_x = {x_negative, static_cast<Wide>(s) << d};
    const Signed exact_y = {y_negative, m};
    // The exact a + b, cut toward zero.
    const auto cut_sum = [&](Signed a, Signed b) {
      Signed sum;
      if (a.negative == b.negative) {
        sum = {a.negative, a.magnitude + b.magnitude};
      } else if (a.magnitude >= b.magnitude) {
        // The smaller magnitude is taken from the larger, since the unsigned difference would wrap
        // around otherwise; the result takes the sign of the larger.
        sum = {a.negative, a.magnitude - b.magnitude};
      } else {
        sum = {b.negative, b.magnitude - a.magnitude};
      }
      // Equal magnitudes with opposite signs end here. The expected result is the plain zero
      // without a sign, and top_bit has no usable answer for zero.
      if (sum.magnitude == 0) return Real();
      const int top = top_bit(sum.magnitude);
      // Moves the highest set bit to bit 63. A right shift drops the low bits of the magnitude,
      // which is the cut toward zero for both signs; a left shift loses nothing. A sum of 5 has
      // top = 2, so it becomes 0xA000000000000000 with exponent u + 2.
      const auto significand = static_cast<std::uint64_t>(top >= 63 ? sum.magnitude >> (top - 63)
                                                                    : sum.magnitude << (63 - top));
      return Bits(u + top, significand, sum.negative);
    };
    const auto negated = [](Signed v) { return Signed{!v.negative, v.magnitude}; };
    const auto operands = [&] {
      return ::testing::Message() << std::hex << "x = " << (x_negative ? "-" : "") << s
                                  << " * 2^(u + " << std::dec << d << "), y = " << std::hex
                                  << (y_negative ? "-" : "") << m << " * 2^u, u = " << std::dec
                                  << u;
    };
    // ASSERT stops at the first wrong pair instead of reporting up to 100000 of them. The operands
    // are printed as integers in units of 2^u, so the sum can be redone by hand.
    ASSERT_EQ(x + y, cut_sum(exact_x, exact_y)) << "x + y with " << operands();
    ASSERT_EQ(y + x, cut_sum(exact_y, exact_x)) << "y + x with " << operands();
    ASSERT_EQ(x - y, cut_sum(exact_x, negated(exact_y))) << "x - y with " << operands();
    ASSERT_EQ(y - x, cut_sum(exact_y, negated(exact_x))) << "y - x with " << operands();
  }
}

TEST(NumberArithmetic, CancellationGivesAZeroThatIsNotNegative) {
  // The last two reach zero through a product and a quotient with one negative operand, where
  // following the sign rule alone would give a negative zero.
  for (const Real r : {N(5) - N(5), N(-5) + N(5), N(-5) - N(-5), N(0) * N(-3), N(0) / N(-3)}) {
    EXPECT_TRUE(r.IsZero());
    EXPECT_FALSE(r.IsNegative());
    EXPECT_EQ(r, Real());
  }
}

TEST(NumberArithmetic, LeavingTheExponentRange) {
  // Too large a result becomes an infinity with the result's sign, and too small a one becomes
  // zero. The operator / also gives infinity for a zero divisor, unlike Divide, which is expected
  // to return 0.
  EXPECT_EQ(kLargest * N(2), Real::Infinity(false));
  EXPECT_EQ(-kLargest * N(2), Real::Infinity(true));
  EXPECT_EQ(kLargest + kLargest, Real::Infinity(false));
  EXPECT_EQ(N(1) / N(0), Real::Infinity(false));
  EXPECT_EQ(N(-1) / N(0), Real::Infinity(true));
  EXPECT_EQ(kSmallest / N(2), Real());
  EXPECT_EQ(kSmallest * kSmallest, Real());
  // The edges themselves are still finite.
  EXPECT_FALSE((kLargest * N(1)).IsInfinite());
  EXPECT_FALSE((kSmallest * N(1)).IsZero());
  EXPECT_EQ(N(5) + Real::Infinity(true), Real::Infinity(true));
  EXPECT_EQ(N(5) / Real::Infinity(false), Real());
}

TEST(NumberOrder, AscendingValuesCompareConsistently) {
  // Strictly ascending with no duplicates, so comparing two indices gives the right answer for the
  // two values. The three entries around 1 are direct neighbours, 1 - 2^-64, 1 and 1 + 2^-63, and
  // differ by a single unit in the last place.
  const std::vector<Real> ascending = {Real::Infinity(true),
                                       -kLargest,
                                       N(-5),
                                       N(-1) / N(3),
                                       -kSmallest,
                                       Real(),
                                       kSmallest,
                                       N(1) / N(3),
                                       Bits(-1, kAllOnes),
                                       N(1),
                                       N(1) + Pow2(-63),
                                       N(5),
                                       Pow2(64),
                                       kLargest,
                                       Real::Infinity(false)};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(ascending[i] < ascending[j], i < j) << i << " < " << j;
      EXPECT_EQ(ascending[i] > ascending[j], i > j) << i << " > " << j;
      EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " == " << j;
    }
  }
  EXPECT_EQ(-Real(), Real());
}

// --- NearlyEqual: compares the double exponent fields of p, q and p - q. ---

TEST(NumberNearlyEqual, Table) {
  // Two values are near when the field of their difference plus 50 is still below the field of the
  // values. For 1 and 1 + 2^-51 that is 972 + 50 < 1023; for 1 + 2^-50 it is 973 + 50, which is
  // not below 1023.
  struct Case {
    const char* what;
    Real p, q;
    bool want;
  } const cases[] = {
      {"equal", N(7), N(7), true},
      {"zeros", Real(), Real(), true},
      {"1 and 1 + 2^-51: field gap 51", N(1), N(1) + Pow2(-51), true},
      {"1 and 1 + 2^-50: field gap 50 is not enough", N(1), N(1) + Pow2(-50), false},
      {"negatives", N(-1), N(-1) - Pow2(-51), true},
      {"opposite signs", N(1), N(-1), false},
      {"79.9 and 80", TextToNumber("79.9"), N(80), false},
      {"28.99... and 29", TextToNumber("28.999999999999999999"), N(29), true},
      // A difference below 2^-1022 is a denormal double: field 0.
      {"0 and 2^-1023", Real(), Pow2(-1023), true},
      {"0 and 2^-1022", Real(), Pow2(-1022), false},
      {"two tiny values", Pow2(-1030), Pow2(-1040), true},
      // Beyond the double range every field is 2046, so only an exact match is near.
      {"2^1100 and 2^1100 + 2^1040", Pow2(1100), Pow2(1100) + Pow2(1040), false},
      {"2^1100 twice", Pow2(1100), Pow2(1100), true},
      {"infinity and 1", Real::Infinity(false), N(1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearlyEqual(c.p, c.q), c.want) << c.what;
    // Near equality must not depend on the order of the arguments, although p - q changes sign.
    EXPECT_EQ(NearlyEqual(c.q, c.p), c.want) << c.what << " (swapped)";
  }
}

// --- TextToNumber ---

TEST(NumberTextToNumber, ReadsTheNumberAtTheStart) {
  // Reading ends at the first character that cannot continue the number, and whatever was read
  // before it counts. So "1e2.5" is 100 and "0x50" is 0. In the last row the letter e is character
  // 40 and its digit lies beyond the limit, so the e counts as an exponent letter without digits.
  struct Case {
    std::string text;
    Real want;
  } const cases[] = {
      {"100", N(100)},
      {"100abc", N(100)},
      {"abc", Real()},
      {"-5", N(-5)},
      {"+80", N(80)},
      {"  -5", N(-5)},
      {"\t100", N(100)},
      {"\n\v\f\r 7", N(7)},
      {".5", Pow2(-1)},
      {"5.", N(5)},
      {"007", N(7)},
      {"1e3", N(1000)},
      {"2D2", N(200)},
      {"2d+2", N(200)},
      {"25E-2", Pow2(-2)},
      {"1e2.5", N(100)},
      {"1.5.5", Bits(0, 0xC000000000000000)},
      {"12 34", N(12)},
      {"0x50", Real()},
      {"- 5", Real()},
      {".", Real()},
      {"+", Real()},
      {"-", Real()},
      {"", Real()},
      {"e5", Real()},
      {".e5", Real()},
      {"0.000e99999999", Real()},
      // An exponent letter without digits ends the number before the letter.
      {"1e", N(1)},
      {"1e+", N(1)},
      {"7D-x", N(7)},
      {"1e0000000000000000000000000000003", N(1000)},
      // Only the first 40 characters count.
      {std::string(39, ' ') + "99", N(9)},
      {std::string(40, ' ') + "99", Real()},
      {"1" + std::string(38, '0') + "e2", Bits(126, 0x96769950B50D88F4)},  // 1e38: no "e2"
  };
  for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text), c.want) << '"' << c.text << '"';
}

TEST(NumberTextToNumber, MinusZeroIsNotNegative) {
  // The sign is read before it is known that the value is zero, so it has to be dropped
  // afterwards, also for "-.", which has no digits.
  for (const char* text : {"-0", "-0.000", "-0e5", "-."}) {
    EXPECT_TRUE(TextToNumber(text).IsZero()) << text;
    EXPECT_FALSE(TextToNumber(text).IsNegative()) << text;
  }
}

TEST(NumberTextToNumber, WholeNumbersOfUpTo18DigitsAreExact) {
  // Eighteen digits stay below 10^18, which is less than 2^63, so both the text and N hold them
  // exactly.
  for (const std::int64_t v : {std::int64_t{999999999999999999}, std::int64_t{-123456789012345678},
                               std::int64_t{100000000000000001}, std::int64_t{2147483647}}) {
    EXPECT_EQ(TextToNumber(std::to_string(v)), N(v)) << v;
  }
}

TEST(NumberTextToNumber, DigitsPastThe18thAddPlacesButNoPrecision) {
  // 12345678901234567891 reads as 12345678901234567800, which still fits 64 bits exactly.
  EXPECT_EQ(TextToNumber("12345678901234567891"), N(123456789012345678) * N(100));
  // The final 9 lies past the 18 digits that are kept. It is a decimal place here, so leaving it
  // out must not scale the value.
  EXPECT_EQ(TextToNumber("1.0000000000000000009"), N(1));
  EXPECT_EQ(TextToNumber("0.0000001000000000000000009"), TextToNumber("1e-7"));
  // Leading zeros, before or after the point, do not use up the 18 digits.
  EXPECT_EQ(TextToNumber("0.000000000000000000000025"), TextToNumber("25e-24"));
  EXPECT_EQ(TextToNumber("000000000000000000000000000000000000007"), N(7));
  // 40 digits and 41 digits agree: the 41st would be another place if it were read.
  const std::string forty = "1234567890123456789012345678901234567890";
  // The first 18 digits are kept and the other 22 only add places: 123456789012345678 * 10^22.
  EXPECT_EQ(TextToNumber(forty), Bits(129, 0xE832481D7036FC74));
  EXPECT_EQ(TextToNumber(forty + "1"), TextToNumber(forty));
}

TEST(NumberTextToNumber, RoundsToNearestWithTiesToEven) {
  // Unlike the arithmetic operators, which cut, reading rounds to nearest. The two ties come from
  // 2^67 = 147573952589676412928, where one unit is 16: the first text lies 72 above it, or 4.5
  // units, and goes to 4; the second lies 2072 above, or 129.5 units, and goes to 130 = 0x82.
  struct Case {
    const char* text;
    Real want;
  } const cases[] = {
      {"0.1", Bits(-4, 0xCCCCCCCCCCCCCCCD)},  // up: truncation would end in C
      {"0.2", Bits(-3, 0xCCCCCCCCCCCCCCCD)},
      {"0.7", Bits(-1, 0xB333333333333333)},  // down
      {"-0.7", Bits(-1, 0xB333333333333333, true)},
      {"1e23", Bits(76, 0xA968163F0A57B400)},
      {"9.87654321e-20", Bits(-64, 0xE9340A5C9AEC696D)},
      {"123456789012345678e-300", Bits(-940, 0x92DDA967F73342EE)},
      {"1e4931", Bits(16380, 0xAC23C22116CBF8A4)},
      {"1e-4931", Bits(-16381, 0xBE5B66ECBCE0B7B1)},
      // Exactly half a unit above 0x8000000000000004 * 2^4: stays on the even significand.
      {"147573952589676413e3", Bits(67, 0x8000000000000004)},
      // Exactly half a unit above 0x...81: goes up to the even ...82.
      {"147573952589676415e3", Bits(67, 0x8000000000000082)},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text), c.want) << c.text;
}

TEST(NumberTextToNumber, HugeAndTinyNumbersSaturate) {
  EXPECT_EQ(TextToNumber("1e999999"), Real::Infinity(false));
  EXPECT_EQ(TextToNumber("-1e999999"), Real::Infinity(true));
  // An exponent with this many digits fits no built-in integer, so it has to saturate while it is
  // read instead of wrapping to some small value.
  EXPECT_EQ(TextToNumber("1e99999999999999999999999999999999"), Real::Infinity(false));
  EXPECT_EQ(TextToNumber("1.19e4932"), Real::Infinity(false));
  EXPECT_EQ(TextToNumber("1e-999999"), Real());
  EXPECT_EQ(TextToNumber("1e-4940"), Real());
  // The largest value is about 1.1897e4932, so 1.18e4932 must stay finite while 1.19e4932 above
  // must not.
  const Real near_top = TextToNumber("1.18e4932");
  EXPECT_FALSE(near_top.IsInfinite());
  EXPECT_TRUE(near_top < kLargest);
  // The places after the point add to the written exponent. Together they are still within range,
  // so the value must not be flushed to zero.
  EXPECT_TRUE(TextToNumber("0.000000000000000000000000000001e-4900") > Real());
}

// --- ToLong, IntegerPart, Divide ---

TEST(NumberToLong, TruncatesExceptForRoundingNoise) {
  // The result is cut toward zero unless x is nearly equal to the next whole number away from
  // zero, which is then taken instead. 79.9 is 0.1 short of 80, far too much for noise, and gives
  // 79.
  struct Case {
    const char* what;
    Real x;
    std::int32_t want;
  } const cases[] = {
      {"28.999999999999999999", TextToNumber("28.999999999999999999"), 29},
      {"79.9", TextToNumber("79.9"), 79},
      {"-0.5", TextToNumber("-0.5"), 0},
      {"0.5", TextToNumber("0.5"), 0},
      {"-2.7", TextToNumber("-2.7"), -2},
      {"4000", TextToNumber("4000"), 4000},
      {"0", Real(), 0},
      {"2147483647", TextToNumber("2147483647"), 2147483647},
      {"-2147483648", TextToNumber("-2147483648"), std::numeric_limits<std::int32_t>::min()},
      {"(29 / 3) * 3, short of 29 in its last bits", N(29) / N(3) * N(3), 29},
      {"-(29 / 3) * 3", N(-29) / N(3) * N(3), -29},
      {"1 - 2^-64", Bits(-1, kAllOnes), 1},
      // Fields 1023 + 20 for c, 1023 - 31 or - 30 for d: gaps of 51 and 50.
      {"2^20 - 2^-31 is inside the noise band", Pow2(20) - Pow2(-31), 1048576},
      {"2^20 - 2^-30 is not", Pow2(20) - Pow2(-30), 1048575},
      // Out of range: saturates.
      {"2^31", Pow2(31), std::numeric_limits<std::int32_t>::max()},
      {"1e30", TextToNumber("1e30"), std::numeric_limits<std::int32_t>::max()},
      {"-1e30", TextToNumber("-1e30"), std::numeric_limits<std::int32_t>::min()},
      {"infinity", Real::Infinity(false), std::numeric_limits<std::int32_t>::max()},
      {"-infinity", Real::Infinity(true), std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(ToLong(c.x), c.want) << c.what;
}

TEST(NumberToLong, EighteenNinesSnapButThirteenDoNot) {
  // Near 60 the field of c = 60 (and of x) is 1023 + 5 = 1028. With 16 nines, d = 60 - x is
  // about 1e-16, in [2^-54, 2^-53): field 969, and 969 + 50 < 1028, so 60. With 13 nines, d is
  // about 1e-13, in [2^-44, 2^-43): field 979, and 979 + 50 is not below 1028, so 59.
  EXPECT_EQ(ToLong(TextToNumber("59.9999999999999999")), 60);
  // One more nine is enough to change the answer, so this row and the next hold the edge of the
  // band from both sides.
  EXPECT_EQ(ToLong(TextToNumber("59.9999999999999")), 59);
  // The band ends below 2^-45 (field 977): 14 nines (1e-14) is inside it.
  EXPECT_EQ(ToLong(TextToNumber("59.99999999999999")), 60);
}

TEST(NumberIntegerPart, TruncatesWithoutCorrection) {
  // ToLong would take 57.99999999999999999 for 58, but here it has to stay 57. From exponent 63
  // upward the lowest significand bit weighs at least 1, so there is no fraction to remove; in
  // 2^70 + 2^7 it weighs 2^7.
  struct Case {
    const char* what;
    Real x;
    Real want;
  } const cases[] = {
      {"57.99999999999999999", TextToNumber("57.99999999999999999"), N(57)},
      {"-3.5", TextToNumber("-3.5"), N(-3)},
      {"4000", N(4000), N(4000)},
      {"0.001", TextToNumber("0.001"), Real()},
      {"2^63 - 0.5", Bits(62, kAllOnes), N(INT64_MAX)},
      {"2^70 + 2^7 is already whole", Bits(70, kTop | 1), Bits(70, kTop | 1)},
      {"infinity", Real::Infinity(true), Real::Infinity(true)},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerPart(c.x), c.want) << c.what;
  // A negative fraction loses everything but its sign, and that must go too, since zero is not
  // negative.
  for (const char* text : {"0.5", "-0.5", "-0.999"}) {
    EXPECT_TRUE(IntegerPart(TextToNumber(text)).IsZero()) << text;
    EXPECT_FALSE(IntegerPart(TextToNumber(text)).IsNegative()) << text;
  }
}

TEST(NumberDivide, ZeroForNearlyZeroDivisors) {
  // A divisor counts as zero when it is nearly equal to 0, that is, when its double exponent field
  // is 0. So 2^-1023 gives 0, while 2^-1022 with field 1 is divided normally. Other quotients are
  // cut like those of the operator /.
  struct Case {
    const char* what;
    Real a, b;
    Real want;
  } const cases[] = {
      {"5 / 0", N(5), Real(), Real()},
      {"0 / 0", Real(), Real(), Real()},
      {"5 / 2^-1023", N(5), Pow2(-1023), Real()},
      {"5 / -2^-1023", N(5), -Pow2(-1023), Real()},
      {"1 / 2^-1022", N(1), Pow2(-1022), Pow2(1022)},
      {"6 / 3", N(6), N(3), N(2)},
      {"-6 / 3", N(-6), N(3), N(-2)},
      {"0 / 5", Real(), N(5), Real()},
      {"1 / 3 truncated", N(1), N(3), Bits(-2, 0xAAAAAAAAAAAAAAAA)},
  };
  for (const auto& c : cases) EXPECT_EQ(Divide(c.a, c.b), c.want) << c.what;
}

// --- The progress meter's two figures. ---

std::int32_t Bar(std::int64_t done, std::int64_t total) {
  // ToLong's correction repairs the cut quotient: 1 of 5 gives just under 10 and snaps to 10. A
  // total of 0 gives 0, because Divide returns 0 for it.
  return ToLong(Divide(N(done), N(total)) * N(50));
}
std::int32_t Percentage(std::int64_t done, std::int64_t total) {
  // IntegerPart runs before ToLong, so nothing is left for the correction to repair. 1 of 5 gives
  // 19.99... and therefore 19, although the bar for the same numbers is a full 10. Swapping the
  // two steps would change such figures.
  return ToLong(IntegerPart(Divide(N(done), N(total)) * N(100)));
}

TEST(NumberMeter, Examples) {
  // 7 of 100 shows the cut percentage, 6 instead of 7, and 25 of 100 a ratio that is exact in
  // binary and loses nothing. 0 of 0 must give 0 for both figures.
  struct Case {
    std::int64_t done, total;
    std::int32_t bar, percentage;
  } const cases[] = {
      {7, 100, 3, 6}, {1, 100, 0, 0}, {25, 100, 12, 25}, {100, 100, 50, 100},
      {1, 5, 10, 19}, {1, 3, 16, 33}, {2, 4, 25, 50},    {1, 101, 0, 0},
      {0, 0, 0, 0},   {0, 7, 0, 0},   {3, 3, 50, 100},   {2147483647, 2147483647, 50, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bar(c.done, c.total), c.bar) << c.done << " of " << c.total;
    EXPECT_EQ(Percentage(c.done, c.total), c.percentage) << c.done << " of " << c.total;
    // The percentage as text has to agree with the integer, without a decimal point or an
    // exponent.
    EXPECT_EQ(FormatNumber(IntegerPart(Divide(N(c.done), N(c.total)) * N(100))),
              std::to_string(c.percentage));
  }
}

TEST(NumberMeter, BarIsTheWholePartOfTheExactRatio) {
  // Totals from 1 to 2^45 with the dones that sit closest to a bar step on either side. Past
  // 2^45 the difference can fall inside NearlyEqual's band (see BarCorrectionHasALimit).
  std::vector<std::int64_t> totals;
  for (int bit = 0; bit <= 44; ++bit) {
    const std::int64_t p = std::int64_t{1} << bit;
    // The last entry leaves remainder 49 when divided by 50, so 50 * done can pass a step by just
    // 1. For p = 128 it is 199, and 4 of 199 gives 200, one above the first step.
    for (std::int64_t t : {p, p + 1, p + p / 2 + 1, p * 2 - 1, p + 49 - p % 50 + 50}) {
      if (t >= 1 && t <= (std::int64_t{1} << 45)) totals.push_back(t);
    }
  }
  for (std::int64_t t = 1; t <= 300; ++t) totals.push_back(t);
  for (std::int64_t t : {std::int64_t{1000000007}, std::int64_t{4294967311},
                         std::int64_t{999999999989}, std::int64_t{1} << 45}) {
    totals.push_back(t);
  }
  int checked = 0;
  for (const std::int64_t total : totals) {
    std::vector<std::int64_t> dones = {0, 1, total / 3, total / 2, total - 1, total};
    // For each bar step k, the dones just below and at 50 * done == k * total.
    for (std::int64_t k = 1; k <= 50; k += 7) {
      const auto at = static_cast<std::int64_t>(static_cast<unsigned __int128>(k) *
                                                static_cast<unsigned __int128>(total) / 50);
      for (std::int64_t d : {at - 1, at, at + 1}) {
        // Drops -1, which occurs when the step lies at 0, and total + 1, which occurs for k = 50.
        if (d >= 0 && d <= total) dones.push_back(d);
      }
    }
    for (const std::int64_t done : dones) {
      ASSERT_EQ(Bar(done, total), testing::ExpectedMeterBar(done, total))
          << done << " of " << total;
      ASSERT_EQ(Percentage(done, total), testing::ExpectedMeterPercentage(done, total))
          << done << " of " << total;
      ++checked;
    }
  }
  // Guards against the loops passing because a changed list left them little to do. There are 529
  // totals with at most 29 dones each.
  EXPECT_GT(checked, 10000);
}

TEST(NumberMeter, BarCorrectionHasALimit) {
  // 50 * done = 49 * total - 1: exactly 49 - 1/total. With total about 1.25 * 2^45 the
  // difference to 49 is below 2^-45 (field 977 + 50 < 1028), so ToLong takes it for noise.
  const std::int64_t total = 43980465111049;
  const std::int64_t done = 43100855808828;
  // Confirms the premise in exact integers, so that a mistyped constant fails here and not in the
  // check that follows.
  ASSERT_EQ(static_cast<unsigned __int128>(done) * 50 + 1,
            static_cast<unsigned __int128>(total) * 49);
  // The exact whole part is 48. The expected 49 records where the correction goes too far, which
  // is why the sweep above stops at 2^45.
  EXPECT_EQ(Bar(done, total), 49);
}

// --- FormatNumber ---

TEST(NumberFormat, Table) {
  // Numbers are rounded to 14 significant digits and lose trailing zeros after the point. The
  // choice of form follows the rounding: 99999999999999.5 has 14 digits before the point but
  // rounds to 10^14 and so prints as 1E+14. On the small side 0.00001 is still written out and
  // 0.000001 is not.
  struct Case {
    const char* what;
    Real x;
    const char* want;
  } const cases[] = {
      {"0", Real(), "0"},
      {"57", N(57), "57"},
      {"100", N(100), "100"},
      {"-7", N(-7), "-7"},
      {"2.5", N(5) / N(2), "2.5"},
      {"-2.5", N(-5) / N(2), "-2.5"},
      {"0.25", N(1) / N(4), "0.25"},
      {"1/3", N(1) / N(3), "0.33333333333333"},
      {"2/3: the 15th digit rounds up", N(2) / N(3), "0.66666666666667"},
      {"(1/5) * 100 = 19.99...", N(1) / N(5) * N(100), "20"},
      {"79.9", TextToNumber("79.9"), "79.9"},
      {"0.00001", TextToNumber("0.00001"), "0.00001"},
      {"14 digits", N(99999999999999), "99999999999999"},
      {"12345678901234.5 rounds to a whole number", N(24691357802469) / N(2), "12345678901235"},
      {"15 digits", N(100000000000000), "1E+14"},
      {"15 digits rounded", N(123456789012345), "1.2345678901235E+14"},
      {"rounds up to 15 digits", N(199999999999999) / N(2), "1E+14"},
      {"0.000001", TextToNumber("0.000001"), "1E-6"},
      {"1.5e20", TextToNumber("1.5e20"), "1.5E+20"},
      {"-1.5e-20", TextToNumber("-1.5e-20"), "-1.5E-20"},
      {"largest", kLargest, "1.1897314953572E+4932"},
      {"smallest", kSmallest, "3.3621031431121E-4932"},
      {"infinity", Real::Infinity(true), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.x), c.want) << c.what;
}

TEST(NumberFormat, WholeNumbersZeroToHundred) {
  // Covers each value a percentage can take. The zeros of 10 or 100 must survive the removal of
  // trailing zeros.
  for (std::int64_t v = 0; v <= 100; ++v) EXPECT_EQ(FormatNumber(N(v)), std::to_string(v));
}

}  // namespace
}  // namespace brevor
