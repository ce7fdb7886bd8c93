#include "condense/slice/clean_up.h"

#include <bit>
#include <cstdint>

#include "text/field/byte_scan.h"
#include "text/field/text_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brevor {
namespace {

constexpr unsigned char kFirstKept = 0x20;
constexpr unsigned char kLastKept = 0x7D;

// Control bytes, the tilde, DEL and everything above would reach the output listing as
// they are; a blank keeps the words apart instead.
bool IsKept(unsigned char byte) {
  return byte >= kFirstKept && byte <= kLastKept;
}

// The eight bytes at p with those outside the kept range blanked; true when one was.
bool CleanEight(char* p) {
  const std::uint64_t x = LoadEight(p);
  const std::uint64_t outside = OutsideBytes(x, kFirstKept, kLastKept);
  if (outside == 0) return false;
  const std::uint64_t bytes = (outside >> 7) * 0xFF;
  StoreEight(p, (x & ~bytes) | (kEightBlanks & bytes));
  return true;
}

#if defined(__SSE2__)
// A text of at most 64 bytes, as every slice of a listing is: its first 64 bytes are cleaned
// sixteen at a time and its length read off one mask of the bytes that are not blank, with no
// branch on the text (where it ends and which bytes it holds are hard to predict).
std::size_t CleanSixtyFour(char* bytes) {
  const __m128i blank = _mm_set1_epi8(' ');
  // Compared as signed bytes, 0x80 and above lie below the blank too.
  const __m128i first_kept = _mm_set1_epi8(static_cast<char>(kFirstKept));
  const __m128i last_kept = _mm_set1_epi8(static_cast<char>(kLastKept));
  std::uint64_t text = 0;  // one bit per byte that is not blank
  for (int i = 0; i < 4; ++i) {
    auto* p = reinterpret_cast<__m128i*>(bytes + 16 * i);
    const __m128i x = _mm_loadu_si128(p);
    const __m128i outside =
        _mm_or_si128(_mm_cmplt_epi8(x, first_kept), _mm_cmpgt_epi8(x, last_kept));
    const __m128i kept = _mm_or_si128(_mm_andnot_si128(outside, x), _mm_and_si128(outside, blank));
    _mm_storeu_si128(p, kept);
    const auto blanks = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(kept, blank)));
    text |= (~blanks & 0xFFFF) << (16 * i);
  }
  return static_cast<std::size_t>(64 - std::countl_zero(text));
}
#endif

}  // namespace

std::size_t CleanUp(DescriptionField& line, std::size_t extent) {
#if defined(__SSE2__)
  static_assert(DescriptionField::kCapacity >= 64);
  // Beyond the extent there are only blanks, which stay as they are.
  if (extent <= 64) return CleanSixtyFour(line.data());
#endif
  // Taken once: nothing moves in the loop.
  const std::size_t length = Len(Clip(Sub(line.view(), 1, extent)));
  // Changed in place: every byte keeps its position, so nothing needs building aside.
  char* bytes = line.data();
  bool changed = false;
  if (length >= 8) {
    // Eight bytes at a time; the last eight end at the text's end, over bytes already looked
    // at if need be (blanking a byte twice changes nothing), so no byte loop with a hard
    // to predict end follows.
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) changed |= CleanEight(bytes + i);
    if (i < length) changed |= CleanEight(bytes + length - 8);
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      if (!IsKept(static_cast<unsigned char>(bytes[i]))) {
        bytes[i] = ' ';
        changed = true;
      }
    }
  }
  // Unless a byte turned blank, the text still ends where it ended.
  return changed ? Len(Clip(Sub(line.view(), 1, length))) : length;
}

}  // namespace brevor
