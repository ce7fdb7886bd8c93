#include "condense/slice/clean_up.h"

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

}  // namespace

std::size_t CleanUp(DescriptionField& line, std::size_t extent) {
  // Taken once: nothing moves in the loop.
  const std::size_t length = Len(Clip(Sub(line.view(), 1, extent)));
  // Changed in place: every byte keeps its position, so nothing needs building aside.
  char* bytes = line.data();
  std::size_t i = 0;
  // Most text needs no change at all.
  while (i + 8 <= length && !AnyByteOutside(LoadEight(bytes + i), kFirstKept, kLastKept)) i += 8;
  bool changed = false;
  for (; i < length; ++i) {
    if (!IsKept(static_cast<unsigned char>(bytes[i]))) {
      bytes[i] = ' ';
      changed = true;
    }
  }
  // Unless a byte turned blank, the text still ends where it ended.
  return changed ? Len(Clip(Sub(line.view(), 1, length))) : length;
}

}  // namespace brevor
