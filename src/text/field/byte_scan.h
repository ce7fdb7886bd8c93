// Bytes eight at a time, as one 64-bit word, and the program's one ASCII upper-casing.
//
// Records are mostly plain text and padding, so the per-line scans look at a word of eight
// bytes first and at single bytes only where the word says something is there. Every test
// below is exact for the word as a whole (no byte is reported that is not there), though not
// for which of its bytes it was.
#ifndef BREVOR_TEXT_FIELD_BYTE_SCAN_H_
#define BREVOR_TEXT_FIELD_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brevor {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kEightBlanks = kEveryByte * ' ';

inline std::uint64_t LoadEight(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

inline void StoreEight(char* p, std::uint64_t x) {
  std::memcpy(p, &x, 8);
}

/// Whether some byte of x lies below n (n at most 0x80).
constexpr bool AnyByteBelow(std::uint64_t x, std::uint8_t n) {
  return ((x - kEveryByte * n) & ~x & (kEveryByte * 0x80)) != 0;
}

/// Whether some byte of x is 0.
constexpr bool AnyZeroByte(std::uint64_t x) {
  return AnyByteBelow(x, 1);
}

/// The top bit of each byte of x that lies outside low..high (low at most 0x80, high below
/// 0x80), exact for every byte: the sums are taken on the low seven bits, where nothing carries
/// into the next byte, and a byte from 0x80 up brings its own top bit.
constexpr std::uint64_t OutsideBytes(std::uint64_t x, std::uint8_t low, std::uint8_t high) {
  constexpr std::uint64_t kTop = kEveryByte * 0x80;
  const std::uint64_t seven = x & ~kTop;
  const std::uint64_t at_least_low = seven + kEveryByte * (0x80 - low);
  const std::uint64_t above_high = seven + kEveryByte * (0x7F - high);
  return (x | ~at_least_low | above_high) & kTop;
}

/// The place (0 to 7) in memory of the last byte of x that is not 0; x is not 0.
constexpr std::size_t LastByteSet(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(63 - std::countl_zero(x)) / 8;
  } else {
    return 7 - static_cast<std::size_t>(std::countr_zero(x)) / 8;
  }
}

/// a to z become A to Z; every other byte, 0x80 and above included, stays as it is.
constexpr char UpperByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

/// UpperByte on each of the eight bytes: a byte from a to z loses its 0x20 bit.
constexpr std::uint64_t UpperEight(std::uint64_t x) {
  const std::uint64_t low = x & (kEveryByte * 0x7F);
  const std::uint64_t from_a = low + kEveryByte * (0x80 - 'a');      // top bit: at least a
  const std::uint64_t past_z = low + kEveryByte * (0x80 - 'z' - 1);  // top bit: beyond z
  const std::uint64_t letters = from_a & ~past_z & ~x & (kEveryByte * 0x80);
  return x ^ (letters >> 2);
}

}  // namespace brevor

#endif  // BREVOR_TEXT_FIELD_BYTE_SCAN_H_
