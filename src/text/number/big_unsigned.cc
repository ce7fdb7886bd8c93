/*
 * Does exact integer arithmetic on a vector of 32-bit limbs, lowest first, widening to 64 bits
 * wherever a carry or remainder must pass between limbs. Zero is the empty vector, and IsZero and
 * BitLength rely on the top limb being non-zero, so operations that can clear high limbs end by
 * trimming. Powers of ten are applied in steps through the single-limb multiply and divide, which
 * also drive the decimal output.
 */
#include "text/number/big_unsigned.h"

#include <algorithm>
#include <bit>

namespace brevor {
namespace {

constexpr std::uint32_t kPow10[] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
// 10^9 is the largest power of ten that fits a 32-bit limb, so larger powers are split: n = 20
// takes steps of 9, 9 and 2.
constexpr std::size_t kMaxPow10Step = 9;

}  // namespace

BigUnsigned::BigUnsigned(std::uint64_t v) {
  while (v != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(v));
    v >>= 32;
  }
}

void BigUnsigned::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

std::size_t BigUnsigned::BitLength() const {
  if (limbs_.empty()) return 0;
  return limbs_.size() * 32 - static_cast<std::size_t>(std::countl_zero(limbs_.back()));
}

void BigUnsigned::MultiplySmall(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs_) {
    // Cannot overflow: (2^32 - 1)^2 plus a carry below 2^32 stays under 2^64.
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  // Needed for a factor of 0, which leaves only zero limbs.
  Trim();
}

void BigUnsigned::MultiplyPow10(std::size_t n) {
  while (n > 0) {
    const std::size_t step = std::min(n, kMaxPow10Step);
    MultiplySmall(kPow10[step]);
    n -= step;
  }
}

std::uint32_t BigUnsigned::DivideSmall(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    // The remainder is below the divisor, so each quotient fits 32 bits. The divisor must not be
    // 0.
    const std::uint64_t current = (remainder << 32) | limbs_[i];
    limbs_[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(remainder);
}

bool BigUnsigned::DividePow10(std::size_t n) {
  // floor(floor(x / a) / b) == floor(x / (a * b)), so the steps compose exactly.
  bool dropped = false;
  while (n > 0) {
    const std::size_t step = std::min(n, kMaxPow10Step);
    // Any step's remainder counts: 5 * 10^9 over 10^10 leaves 0 after the first step, then 5.
    if (DivideSmall(kPow10[step]) != 0) dropped = true;
    n -= step;
  }
  return dropped;
}

void BigUnsigned::ShiftLeft(std::size_t bits) {
  // Zero must stay empty; inserting low limbs would break the no-high-zero rule.
  if (limbs_.empty() || bits == 0) return;
  const std::size_t whole = bits / 32;
  const unsigned part = static_cast<unsigned>(bits % 32);
  // A part of 0 would shift by 32 below, which is undefined for a 32-bit limb.
  if (part != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - part);
      limb = (limb << part) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), whole, 0);
}

bool BigUnsigned::ShiftRight(std::size_t bits) {
  if (bits == 0) return false;
  // Must be read before the erase discards the low limbs.
  const bool dropped = AnyBitBelow(bits);
  const std::size_t whole = bits / 32;
  if (whole >= limbs_.size()) {
    limbs_.clear();
    return dropped;
  }
  limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
  const unsigned part = static_cast<unsigned>(bits % 32);
  if (part != 0) {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      // Going upward, limb i + 1 is still unshifted when its low bits are taken.
      const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - part) : 0;
      limbs_[i] = (limbs_[i] >> part) | high;
    }
  }
  Trim();
  return dropped;
}

bool BigUnsigned::Bit(std::size_t pos) const {
  const std::size_t limb = pos / 32;
  return limb < limbs_.size() && ((limbs_[limb] >> (pos % 32)) & 1) != 0;
}

std::uint64_t BigUnsigned::Bits64(std::size_t pos) const {
  std::uint64_t out = 0;
  for (unsigned i = 0; i < 64; ++i) {
    // Positions past the top read as 0, so short values are zero-extended.
    if (Bit(pos + i)) out |= std::uint64_t{1} << i;
  }
  return out;
}

bool BigUnsigned::AnyBitBelow(std::size_t pos) const {
  const std::size_t whole = std::min(pos / 32, limbs_.size());
  for (std::size_t i = 0; i < whole; ++i) {
    if (limbs_[i] != 0) return true;
  }
  const unsigned part = static_cast<unsigned>(pos % 32);
  return whole < limbs_.size() && part != 0 && (limbs_[whole] & ((1u << part) - 1)) != 0;
}

std::string BigUnsigned::ToDecimal() const {
  if (limbs_.empty()) return "0";
  BigUnsigned rest = *this;
  std::string reversed;
  while (!rest.IsZero()) {
    // Each chunk gives nine digits, zeros included: 1000000005 yields chunks 5 and 1, and only the
    // top chunk's padding is removed afterwards.
    std::uint32_t chunk = rest.DivideSmall(kPow10[kMaxPow10Step]);
    for (std::size_t i = 0; i < kMaxPow10Step; ++i) {
      reversed.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
  return std::string(reversed.rbegin(), reversed.rend());
}

}  // namespace brevor
