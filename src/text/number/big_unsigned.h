// A small unbounded unsigned integer, just enough for exact decimal <-> binary conversion of
// reals: scaling by powers of two and ten, dividing by small numbers, and reading bit windows.
#ifndef BREVOR_TEXT_NUMBER_BIG_UNSIGNED_H_
#define BREVOR_TEXT_NUMBER_BIG_UNSIGNED_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brevor {

class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t v = 0);

  bool IsZero() const { return limbs_.empty(); }
  /// Number of bits up to and including the highest set bit; 0 for zero.
  std::size_t BitLength() const;

  void MultiplySmall(std::uint32_t factor);
  void MultiplyPow10(std::size_t n);
  /// Floor division; returns the remainder.
  std::uint32_t DivideSmall(std::uint32_t divisor);
  /// Floor division by 10^n; true when a non-zero remainder was dropped.
  bool DividePow10(std::size_t n);
  void ShiftLeft(std::size_t bits);
  /// Floor division by 2^bits; true when a set bit was dropped.
  bool ShiftRight(std::size_t bits);

  bool Bit(std::size_t pos) const;
  /// Bits pos .. pos+63 as one word.
  std::uint64_t Bits64(std::size_t pos) const;
  /// True when any bit below pos is set.
  bool AnyBitBelow(std::size_t pos) const;

  /// Decimal digits without leading zeros ("0" for zero).
  std::string ToDecimal() const;

 private:
  void Trim();

  std::vector<std::uint32_t> limbs_;  // least significant first, no high zero limbs
};

}  // namespace brevor

#endif  // BREVOR_TEXT_NUMBER_BIG_UNSIGNED_H_
