#include "condense/slice/clean_up.h"

#include <cstdint>

#include "text/field/byte_scan.h"
#include "text/field/text_ops.h"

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

}  // namespace

std::size_t CleanUp(DescriptionField& line, std::size_t extent) {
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
