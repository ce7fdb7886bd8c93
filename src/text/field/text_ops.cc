/*
 * Trims, cuts, searches and compares byte strings in which only 0x20 counts as padding. Clip and
 * IsBlank test eight bytes at once against a word of blanks and finish the remainder singly;
 * CompareText clips both sides before it looks at a byte. Nothing is kept between calls, so a
 * returned view lasts only as long as the caller's bytes.
 */
#include "text/field/text_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/field/byte_scan.h"

namespace brevor {

std::string_view Clip(std::string_view t) {
  // Records are mostly padding: step over it a word at a time.
  const char* p = t.data();
  std::size_t n = t.size();
  while (n >= 32 &&
         ((LoadEight(p + n - 32) ^ kEightBlanks) | (LoadEight(p + n - 24) ^ kEightBlanks) |
          (LoadEight(p + n - 16) ^ kEightBlanks) | (LoadEight(p + n - 8) ^ kEightBlanks)) == 0) {
    n -= 32;
  }
  // The last word that holds something other than blanks tells where it ends.
  for (; n >= 8; n -= 8) {
    const std::uint64_t text = LoadEight(p + n - 8) ^ kEightBlanks;
    // XOR turned blanks into zero bytes, so the last nonzero byte is the last character kept: with
    // n = 16 and that byte at place 2, 8 + 2 + 1 = 11 bytes remain.
    if (text != 0) return t.substr(0, n - 8 + LastByteSet(text) + 1);
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return t.substr(0, n);
}

std::string Upper(std::string_view t) {
  std::string out(t);
  for (char& c : out) c = UpperByte(c);
  return out;
}

std::string Left(std::string_view t, long n) {
  // Any negative n keeps the original length, leading blanks counted: "  AB" gives "AB  ".
  const std::size_t target = n < 0 ? t.size() : static_cast<std::size_t>(n);
  std::size_t first = 0;
  while (first < t.size() && t[first] == ' ') ++first;
  std::string out(t.substr(first, target));
  out.resize(target, ' ');
  return out;
}

std::string_view Sub(std::string_view t, long start, std::size_t length) {
  const long size = static_cast<long>(t.size());
  long s;
  if (start >= 1) {
    s = std::min(start - 1, size);
  } else {
    // For "ABCDE", -2 gives offset 3, hence "DE"; 0 gives the size, hence an empty view.
    s = std::max(size + start, 0L);
  }
  return t.substr(static_cast<std::size_t>(s), length);
}

std::size_t InString(std::string_view needle, std::string_view text, std::size_t step,
                     std::size_t start) {
  const std::size_t n = needle.size();
  const std::size_t size = text.size();
  // Step 0 means slots as wide as the needle.
  if (step == 0) step = n;
  if (start == 0) start = 1;
  if (n == 0 || size == 0 || n > size || start > size) return 0;
  if (step == 1) {
    // Every offset is tried: the library's search does exactly that, faster.
    const std::size_t p = text.find(needle, start - 1);
    return p == std::string_view::npos ? 0 : p + 1;
  }
  for (std::size_t p = start - 1; p + n <= size; p += step) {
    // Slots count from the beginning of the text, not from start: with step 3, a match at offset 3
    // is slot 2.
    if (std::memcmp(text.data() + p, needle.data(), n) == 0) return p / step + 1;
  }
  return 0;
}

std::string Concat(std::string_view a, std::string_view b) {
  return Join(a, b);
}

int CompareText(std::string_view a, std::string_view b) {
  a = Clip(a);
  b = Clip(b);
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With the common part equal the shorter text sorts first, even if the longer goes on with a
  // byte below blank.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool IsBlank(std::string_view t) {
  // From the front: a text that is not blank usually says so at once.
  std::size_t i = 0;
  while (i + 8 <= t.size() && LoadEight(t.data() + i) == kEightBlanks) i += 8;
  while (i < t.size() && t[i] == ' ') ++i;
  return i == t.size();
}

}  // namespace brevor
