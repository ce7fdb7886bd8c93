/*
 * Checks big-integer arithmetic against exact decimal strings, bit windows and the dropped-bits or
 * remainder results that shifts and divisions return.
 */
#include "text/number/big_unsigned.h"

#include <gtest/gtest.h>

namespace brevor {
namespace {

TEST(BigUnsigned, DecimalKeepsInnerZeroChunks) {
  BigUnsigned n(1000000000000000001);
  EXPECT_EQ(n.ToDecimal(), "1000000000000000001");
  // The product is 10^38 + 10^20, so the zeros between its ones must be printed even where a whole
  // chunk of digits is zero.
  n.MultiplyPow10(20);
  EXPECT_EQ(n.ToDecimal(), "100000000000000000100000000000000000000");
  EXPECT_EQ(BigUnsigned().ToDecimal(), "0");
}

TEST(BigUnsigned, ShiftsAcrossLimbBoundaries) {
  for (std::size_t bits : {1u, 31u, 32u, 33u, 64u, 100u}) {
    BigUnsigned n(0xDEADBEEFCAFEF00D);
    n.ShiftLeft(bits);
    EXPECT_EQ(n.BitLength(), 64 + bits) << bits;
    EXPECT_EQ(n.Bits64(bits), 0xDEADBEEFCAFEF00D) << bits;
    EXPECT_FALSE(n.AnyBitBelow(bits)) << bits;
    EXPECT_FALSE(n.ShiftRight(bits)) << bits;
    EXPECT_EQ(n.Bits64(0), 0xDEADBEEFCAFEF00D) << bits;
  }
}

TEST(BigUnsigned, ReportsDroppedBitsAndRemainders) {
  BigUnsigned n(std::uint64_t{1} << 32);
  EXPECT_FALSE(n.AnyBitBelow(32));
  EXPECT_TRUE(n.AnyBitBelow(33));
  // The only set bit is bit 32, so shifting by 33 drops it and leaves zero.
  EXPECT_TRUE(n.ShiftRight(33));
  EXPECT_TRUE(n.IsZero());

  BigUnsigned m(123456789000);
  EXPECT_FALSE(m.DividePow10(3));
  EXPECT_EQ(m.ToDecimal(), "123456789");
  EXPECT_TRUE(m.DividePow10(1));
  EXPECT_EQ(m.ToDecimal(), "12345678");
  // 12345678 = 12345 * 1000 + 678: the result is the remainder.
  EXPECT_EQ(m.DivideSmall(1000), 678u);
}

}  // namespace
}  // namespace brevor
