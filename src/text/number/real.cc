#include "text/number/real.h"

#include <bit>
#include <utility>

namespace brevor {
namespace {

using Wide = unsigned __int128;

// -1, 0 or +1 comparing |a| with |b|.
int CompareMagnitude(Real a, Real b) {
  const auto rank = [](Real v) { return v.IsZero() ? 0 : v.IsInfinite() ? 2 : 1; };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (rank(a) != 1) return 0;
  if (a.Exponent() != b.Exponent()) return a.Exponent() < b.Exponent() ? -1 : 1;
  if (a.Significand() != b.Significand()) return a.Significand() < b.Significand() ? -1 : 1;
  return 0;
}

// Position of the highest set bit of a non-zero 128-bit value.
int TopBit(Wide v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 127 - std::countl_zero(high);
  return 63 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// The 64 bits of v from its top set bit down, the rest dropped (toward zero).
std::uint64_t Top64(Wide v) {
  const int top = TopBit(v);
  return top >= 63 ? static_cast<std::uint64_t>(v >> (top - 63))
                   : static_cast<std::uint64_t>(v << (63 - top));
}

// |x| + |y| with the given sign, cut toward zero.
Real AddMagnitudes(bool negative, Real x, Real y) {
  if (x.Exponent() < y.Exponent()) std::swap(x, y);
  const std::int64_t gap = static_cast<std::int64_t>(x.Exponent()) - y.Exponent();
  // Bit 126 of the frame stands for 2^x.Exponent(); bit 127 stays free for the carry. Bits of y
  // shifted out below bit 0 cannot reach the 64 kept bits, so dropping them is the truncation.
  const Wide a = static_cast<Wide>(x.Significand()) << 63;
  const Wide b = gap >= 127 ? 0 : (static_cast<Wide>(y.Significand()) << 63) >> gap;
  const Wide sum = a + b;
  return Real::FromParts(negative, x.Exponent() + (TopBit(sum) - 126), Top64(sum));
}

// |x| - |y| for |x| > |y|, with the given sign, cut toward zero.
Real SubtractMagnitudes(bool negative, Real x, Real y) {
  const std::int64_t gap = static_cast<std::int64_t>(x.Exponent()) - y.Exponent();
  const Wide a = static_cast<Wide>(x.Significand()) << 63;
  const Wide full = static_cast<Wide>(y.Significand()) << 63;
  const Wide b = gap >= 127 ? 0 : full >> gap;
  // When bits of y fall off the frame, the exact difference lies strictly between
  // a - b - 1 and a - b, so a - b - 1 truncates to the same 64 bits as the exact value.
  const bool lost = gap >= 127 || (b << gap) != full;
  const Wide difference = a - b - (lost ? 1 : 0);
  if (difference == 0) return Real();
  return Real::FromParts(negative, x.Exponent() + (TopBit(difference) - 126), Top64(difference));
}

}  // namespace

Real Real::FromInteger(std::int64_t v) {
  const std::uint64_t magnitude =
      v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return FromParts(v < 0, 63, magnitude);
}

Real Real::FromParts(bool negative, std::int64_t exponent, std::uint64_t significand) {
  if (significand == 0) return Real();
  const int shift = std::countl_zero(significand);
  exponent -= shift;
  if (exponent > kMaxExponent) return Infinity(negative);
  if (exponent < kMinExponent) return Real();
  Real r;
  r.negative_ = negative;
  r.exponent_ = static_cast<std::int32_t>(exponent);
  r.significand_ = significand << shift;
  return r;
}

Real Real::Infinity(bool negative) {
  Real r;
  r.negative_ = negative;
  r.infinite_ = true;
  r.exponent_ = kMaxExponent + 1;
  r.significand_ = std::uint64_t{1} << 63;
  return r;
}

Real operator-(Real a) {
  if (!a.IsZero()) a.negative_ = !a.negative_;
  return a;
}

Real operator+(Real a, Real b) {
  if (a.infinite_ || b.infinite_) {
    if (a.infinite_ && b.infinite_ && a.negative_ != b.negative_) return Real();
    return a.infinite_ ? a : b;
  }
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  if (a.negative_ == b.negative_) return AddMagnitudes(a.negative_, a, b);
  const int order = CompareMagnitude(a, b);
  if (order == 0) return Real();
  return order > 0 ? SubtractMagnitudes(a.negative_, a, b) : SubtractMagnitudes(b.negative_, b, a);
}

Real operator-(Real a, Real b) {
  return a + -b;
}

Real operator*(Real a, Real b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.infinite_ || b.infinite_) {
    return a.IsZero() || b.IsZero() ? Real() : Real::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Real();
  const Wide product = static_cast<Wide>(a.significand_) * b.significand_;
  // The product of two numbers in [1, 2) lies in [1, 4): bit 126 or 127 is its top.
  return Real::FromParts(
      negative, static_cast<std::int64_t>(a.exponent_) + b.exponent_ + (TopBit(product) - 126),
      Top64(product));
}

Real operator/(Real a, Real b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.infinite_) return b.infinite_ ? Real() : Real::Infinity(negative);
  if (b.infinite_ || a.IsZero()) return Real();
  if (b.IsZero()) return Real::Infinity(negative);
  // floor(sa * 2^64 / sb) lies in [2^63, 2^65); its top 64 bits are the truncated quotient.
  const Wide quotient = (static_cast<Wide>(a.significand_) << 64) / b.significand_;
  return Real::FromParts(
      negative, static_cast<std::int64_t>(a.exponent_) - b.exponent_ + (TopBit(quotient) - 64),
      Top64(quotient));
}

bool operator==(Real a, Real b) {
  return a.negative_ == b.negative_ && a.infinite_ == b.infinite_ && a.exponent_ == b.exponent_ &&
         a.significand_ == b.significand_;
}

bool operator<(Real a, Real b) {
  if (a.IsNegative() != b.IsNegative()) return a.IsNegative();
  const int order = CompareMagnitude(a, b);
  return a.IsNegative() ? order > 0 : order < 0;
}

}  // namespace brevor
