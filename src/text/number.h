// Real numbers and the conversions the run start and the progress meter rest on.
//
// A real has a 64-bit binary significand and a 15-bit exponent, and every arithmetic result is
// rounded toward zero. It is computed in software so that the figures the program shows do not
// depend on the compiler or processor (long double is not that type everywhere).
#ifndef BREVOR_TEXT_NUMBER_H_
#define BREVOR_TEXT_NUMBER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace brevor {

class Real {
 public:
  /// Zero.
  constexpr Real() = default;
  /// Exact for every 64-bit integer.
  static Real FromInteger(std::int64_t v);

  bool IsZero() const { return significand_ == 0 && !infinite_; }
  bool IsNegative() const { return negative_ && !IsZero(); }

  friend Real operator+(Real a, Real b);
  friend Real operator-(Real a, Real b);
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);
  friend bool operator<(Real a, Real b);
  friend bool operator>(Real a, Real b) { return b < a; }
  friend bool operator==(Real a, Real b);

  /// Value is negative_ ? -1 : 1  *  significand_ * 2^(exponent_ - 63); significand_ has its
  /// top bit set unless the value is zero.
  bool negative_ = false;
  bool infinite_ = false;
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

/// p and q differ by nothing, or by less than about one part in 2^50 of the larger.
bool NearlyEqual(Real p, Real q);

/// The number at the start of t (first 40 characters), or 0.
Real TextToNumber(std::string_view t);

/// x toward zero, except that a value short of the next integer only by rounding noise gives
/// that integer.
std::int32_t ToLong(Real x);

/// x truncated toward zero.
Real IntegerPart(Real x);

/// a / b rounded toward zero, or 0 when b is (nearly) zero.
Real Divide(Real a, Real b);

/// x in decimal with at most 14 significant digits.
std::string FormatNumber(Real x);

}  // namespace brevor

#endif  // BREVOR_TEXT_NUMBER_H_
