#include "text/number/number.h"

#include <cstddef>
#include <limits>

#include "text/field/text_ops.h"
#include "text/number/big_unsigned.h"

namespace brevor {
namespace {

constexpr std::size_t kNumberFieldWidth = 40;
constexpr int kMaxMantissaDigits = 18;
// Decimal magnitudes past these are far outside the range of reals; clamping them keeps the
// exact conversion small however long the exponent digits run.
constexpr std::int64_t kHugeDecimalExponent = 5000;
constexpr std::int64_t kExponentDigitsCap = 1000000;

// The 11-bit exponent field the value would have as an IEEE double, converted toward zero.
int DoubleExponentField(Real v) {
  if (v.IsInfinite()) return 2047;
  if (v.IsZero()) return 0;
  const int field = v.Exponent() + 1023;
  if (field < 1) return 0;        // a denormal double, or flushed to zero
  if (field > 2046) return 2046;  // cut toward zero to the largest finite double
  return field;
}

// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// (n + f) * 2^scale rounded to nearest, ties to even, where f in (0, 1) when `inexact` and
// f = 0 otherwise. An inexact n must have at least 66 bits so that f lies below the round bit.
Real RoundToNearest(bool negative, const BigUnsigned& n, std::int64_t scale, bool inexact) {
  const std::size_t length = n.BitLength();
  if (length == 0) return Real();
  if (length <= 64) return Real::FromParts(negative, scale + 63, n.Bits64(0));
  std::size_t low = length - 64;
  std::uint64_t significand = n.Bits64(low);
  const bool half = n.Bit(low - 1);
  const bool beyond_half = inexact || n.AnyBitBelow(low - 1);
  if (half && (beyond_half || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the 64 bits
      significand = std::uint64_t{1} << 63;
      ++low;
    }
  }
  return Real::FromParts(negative, static_cast<std::int64_t>(low) + scale + 63, significand);
}

// mantissa * 10^exponent, correctly rounded; mantissa > 0.
Real DecimalToReal(bool negative, std::uint64_t mantissa, std::int64_t exponent) {
  BigUnsigned n(mantissa);
  if (exponent >= 0) {
    n.MultiplyPow10(static_cast<std::size_t>(exponent));
    return RoundToNearest(negative, n, 0, false);
  }
  // Scale up by 2^shift so that the quotient keeps at least 66 bits, then divide exactly.
  const auto places = static_cast<std::size_t>(-exponent);
  const std::size_t divisor_bits = places * 3322 / 1000 + 2;  // > bits of 10^places
  const std::size_t shift = divisor_bits + 66 - n.BitLength();
  n.ShiftLeft(shift);
  const bool inexact = n.DividePow10(places);
  return RoundToNearest(negative, n, -static_cast<std::int64_t>(shift), inexact);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLeadingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An integer-valued real as a 32-bit integer, saturating outside that range.
std::int32_t SaturateToInt32(Real t) {
  if (t.IsZero()) return 0;
  if (t.IsInfinite() || t.Exponent() >= 31) {
    return t.IsNegative() ? std::numeric_limits<std::int32_t>::min()
                          : std::numeric_limits<std::int32_t>::max();
  }
  if (t.Exponent() < 0) return 0;
  const auto magnitude = static_cast<std::int64_t>(t.Significand() >> (63 - t.Exponent()));
  return static_cast<std::int32_t>(t.IsNegative() ? -magnitude : magnitude);
}

}  // namespace

bool NearlyEqual(Real p, Real q) {
  const int d = DoubleExponentField(p - q);
  return d == 0 || d + 50 < DoubleExponentField(p) || d + 50 < DoubleExponentField(q);
}

namespace {

// The number at the start of t, as TextToNumber reads it; `end` gets the position just past
// the last character the reading took as part of it (0 when it took none, for want of a digit).
Real ReadNumber(std::string_view t, std::size_t& end) {
  end = 0;
  const std::string_view text = Clip(t.substr(0, kNumberFieldWidth));
  std::size_t i = 0;
  while (i < text.size() && IsLeadingSpace(text[i])) ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  std::uint64_t mantissa = 0;
  int significant = 0;
  std::int64_t exponent = 0;  // the value read so far is mantissa * 10^exponent
  bool any_digit = false;
  bool after_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !after_point) {
      after_point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    any_digit = true;
    if (significant == 0 && c == '0') {
      if (after_point) --exponent;
    } else if (significant < kMaxMantissaDigits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++significant;
      if (after_point) --exponent;
    } else if (!after_point) {
      ++exponent;  // a place before the point, without precision
    }
  }
  if (!any_digit) return Real();
  end = i;

  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent_negative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      std::int64_t written = 0;
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        if (written < kExponentDigitsCap) written = written * 10 + (text[j] - '0');
      }
      exponent += exponent_negative ? -written : written;
      end = j;
    }
  }

  if (mantissa == 0) return Real();
  const std::int64_t leading_place = exponent + significant - 1;
  if (leading_place > kHugeDecimalExponent) return Real::Infinity(negative);
  if (leading_place < -kHugeDecimalExponent) return Real();
  return DecimalToReal(negative, mantissa, exponent);
}

}  // namespace

Real TextToNumber(std::string_view t) {
  std::size_t end = 0;
  return ReadNumber(t, end);
}

bool IsWholeNumber(std::string_view t) {
  std::size_t end = 0;
  ReadNumber(t, end);
  return end != 0 && IsBlank(t.substr(end));
}

Real IntegerPart(Real x) {
  if (x.IsZero() || x.IsInfinite() || x.Exponent() >= 63) return x;
  if (x.Exponent() < 0) return Real();
  const std::uint64_t whole_bits = ~std::uint64_t{0} << (63 - x.Exponent());
  return Real::FromParts(x.IsNegative(), x.Exponent(), x.Significand() & whole_bits);
}

std::int32_t ToLong(Real x) {
  const Real t = IntegerPart(x);
  const Real one = Real::FromInteger(1);
  const Real c = t.IsNegative() ? t - one : t + one;
  return SaturateToInt32(NearlyEqual(c, x) ? c : t);
}

Real Divide(Real a, Real b) {
  if (NearlyEqual(b, Real())) return Real();
  return a / b;
}

std::string FormatNumber(Real x) {
  if (x.IsZero()) return "0";
  if (x.IsInfinite()) return x.IsNegative() ? "-INF" : "INF";
  // Whole numbers below 2^46 (fewer than 14 digits) are their digits alone; the meter's
  // percentages are all of this kind, so they need no big arithmetic.
  if (x.Exponent() >= 0 && x.Exponent() < 46) {
    const int fraction_bits = 63 - x.Exponent();
    const std::uint64_t whole = x.Significand() >> fraction_bits;
    if ((whole << fraction_bits) == x.Significand()) {
      std::string out = x.IsNegative() ? "-" : "";
      out += std::to_string(whole);
      return out;
    }
  }

  // floor(|x| * 10^scale) with scale chosen to give at least 17 digits: its leading digits
  // are those of |x|, exactly.
  const std::int64_t estimate = FloorDiv(static_cast<std::int64_t>(x.Exponent()) * 30103, 100000);
  const std::int64_t scale = estimate < 17 ? 17 - estimate : 0;
  BigUnsigned n(x.Significand());
  n.MultiplyPow10(static_cast<std::size_t>(scale));
  const std::int64_t binary = static_cast<std::int64_t>(x.Exponent()) - 63;
  if (binary >= 0) {
    n.ShiftLeft(static_cast<std::size_t>(binary));
  } else {
    n.ShiftRight(static_cast<std::size_t>(-binary));
  }
  std::string digits = n.ToDecimal();
  // Place of the leading digit: |x| lies in [10^place, 10^(place + 1)).
  std::int64_t place = static_cast<std::int64_t>(digits.size()) - 1 - scale;

  // Round to 14 digits by the 15th alone.
  digits.resize(15, '0');
  std::uint64_t kept = 0;
  for (std::size_t k = 0; k < 14; ++k)
    kept = kept * 10 + static_cast<std::uint64_t>(digits[k] - '0');
  if (digits[14] >= '5' && ++kept == 100000000000000) {
    kept = 10000000000000;
    ++place;
  }
  digits = std::to_string(kept);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const auto count = static_cast<std::int64_t>(digits.size());

  std::string out = x.IsNegative() ? "-" : "";
  if (place <= 13 && count - 1 <= place) {  // a whole number of up to 14 digits
    out.append(digits).append(static_cast<std::size_t>(place + 1 - count), '0');
  } else if (place <= 13 && place >= -5) {
    if (place >= 0) {
      const auto whole = static_cast<std::size_t>(place + 1);
      out.append(digits, 0, whole).append(".").append(digits, whole);
    } else {
      out.append("0.").append(static_cast<std::size_t>(-place - 1), '0').append(digits);
    }
  } else {
    out.append(digits, 0, 1);
    if (count > 1) out.append(".").append(digits, 1);
    out.append(place < 0 ? "E-" : "E+").append(std::to_string(place < 0 ? -place : place));
  }
  return out;
}

}  // namespace brevor
