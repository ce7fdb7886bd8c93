// The program's real numbers: a 64-bit binary significand and a 15-bit exponent, with every
// arithmetic result rounded toward zero. Computed in software so that the figures the program
// shows do not depend on the compiler or processor (long double is not that type everywhere).
#ifndef BREVOR_TEXT_NUMBER_REAL_H_
#define BREVOR_TEXT_NUMBER_REAL_H_

#include <cstdint>

namespace brevor {

class Real {
 public:
  /// Exponents of the finite non-zero values, as in the x87 extended format. Results above the
  /// range become infinity of their sign; results below it become 0 (there are no denormals).
  static constexpr std::int32_t kMaxExponent = 16383;
  static constexpr std::int32_t kMinExponent = -16382;

  /// Zero.
  constexpr Real() = default;
  /// Exact for every 64-bit integer.
  static Real FromInteger(std::int64_t v);
  /// (negative ? -1 : 1) * significand * 2^(exponent - 63), exactly; out-of-range exponents
  /// give infinity or 0 as for an arithmetic result.
  static Real FromParts(bool negative, std::int64_t exponent, std::uint64_t significand);
  static Real Infinity(bool negative);

  bool IsZero() const { return significand_ == 0 && !infinite_; }
  /// False for every zero.
  bool IsNegative() const { return negative_ && !IsZero(); }
  bool IsInfinite() const { return infinite_; }
  /// For a finite non-zero value: its magnitude lies in [2^Exponent(), 2^(Exponent() + 1)).
  std::int32_t Exponent() const { return exponent_; }
  /// For a finite non-zero value: the 64 significand bits, top bit set.
  std::uint64_t Significand() const { return significand_; }

  // Forms without a value (inf - inf, 0 * inf, 0 / 0, inf / inf) give 0; x / 0 gives infinity.
  friend Real operator+(Real a, Real b);
  friend Real operator-(Real a, Real b);
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);
  friend Real operator-(Real a);
  friend bool operator<(Real a, Real b);
  friend bool operator>(Real a, Real b) { return b < a; }
  friend bool operator==(Real a, Real b);

 private:
  // Zero is always stored as all fields clear, so equal values have equal fields.
  bool negative_ = false;
  bool infinite_ = false;
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

}  // namespace brevor

#endif  // BREVOR_TEXT_NUMBER_REAL_H_
