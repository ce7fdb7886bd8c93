#include "text/field/byte_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>

namespace brevor {
namespace {

// Each word test against its byte-by-byte meaning, on words made of the bytes at and around
// every boundary the tests draw: every such byte at every place among the others, then random
// mixes of them.
TEST(ByteScan, WordTestsMeanWhatTheirBytesSay) {
  struct Scan {
    const char* name;
    std::function<bool(std::uint64_t)> word;
    std::function<bool(unsigned char)> byte;
  };
  const Scan scans[] = {
      {"below 0x1B", [](std::uint64_t x) { return AnyByteBelow(x, 0x1B); },
       [](unsigned char b) { return b < 0x1B; }},
      {"below 0x80", [](std::uint64_t x) { return AnyByteBelow(x, 0x80); },
       [](unsigned char b) { return b < 0x80; }},
      {"zero", [](std::uint64_t x) { return AnyZeroByte(x); },
       [](unsigned char b) { return b == 0; }},
  };
  // OutsideBytes marks each byte: its top bit exactly where the byte is outside the range.
  struct Range {
    std::uint8_t low;
    std::uint8_t high;
  };
  const Range ranges[] = {{0x20, 0x7D}, {0x01, 0x7F}, {0x00, 0x00}, {0x80, 0x7F}};
  const std::array<unsigned char, 24> edges = {0x00, 0x01, 0x09, 0x0D, 0x19, 0x1A, 0x1B, 0x1F,
                                               0x20, 0x21, 0x40, 0x41, 0x5A, 0x60, 0x61, 0x7A,
                                               0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0xFE, 0xFF};
  std::vector<std::array<unsigned char, 8>> words;
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at = 0; at < 8; ++at) {
      for (const int filler : {0x41, 0x20, 0x7D, 0x00, 0xFF}) {
        std::array<unsigned char, 8> w;
        w.fill(static_cast<unsigned char>(filler));
        w[at] = static_cast<unsigned char>(b);
        words.push_back(w);
      }
    }
  }
  std::mt19937 random(8);
  for (int i = 0; i < 200000; ++i) {
    std::array<unsigned char, 8> w;
    for (unsigned char& b : w) b = edges[random() % edges.size()];
    words.push_back(w);
  }

  for (const auto& w : words) {
    std::uint64_t x;
    std::memcpy(&x, w.data(), 8);
    for (const Scan& scan : scans) {
      bool any = false;
      for (const unsigned char b : w) any = any || scan.byte(b);
      ASSERT_EQ(scan.word(x), any) << scan.name << " of " << std::hex << x;
    }
    for (const Range& range : ranges) {
      std::array<unsigned char, 8> marks;
      for (std::size_t i = 0; i < 8; ++i) {
        marks[i] = w[i] < range.low || w[i] > range.high ? 0x80 : 0x00;
      }
      std::uint64_t want;
      std::memcpy(&want, marks.data(), 8);
      ASSERT_EQ(OutsideBytes(x, range.low, range.high), want)
          << "outside " << +range.low << ".." << +range.high << " of " << std::hex << x;
    }
    std::array<char, 8> upper;
    for (std::size_t i = 0; i < 8; ++i) upper[i] = UpperByte(static_cast<char>(w[i]));
    ASSERT_EQ(UpperEight(x), LoadEight(upper.data())) << "upper-casing " << std::hex << x;
  }
  // The one upper-casing: only a to z change.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(UpperByte(c), b >= 'a' && b <= 'z' ? static_cast<char>(b - 0x20) : c) << b;
  }
}

}  // namespace
}  // namespace brevor
