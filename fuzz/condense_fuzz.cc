// CondenseDescription on arbitrary slices (the input, cut to the 255-character field): the fast
// rule engine gives the field and the warnings of the straightforward procedures, the text
// never grows, only bytes from 0x20 to 0x7D remain, and nothing beside the field is written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "condense/condense.h"
#include "fuzz/support/require.h"
#include "testing/captured_console.h"
#include "testing/reference/condense_reference.h"
#include "text/console/console.h"
#include "text/field/text_ops.h"

namespace brevor::fuzz {
namespace {

constexpr unsigned char kGuardByte = 0xA5;

// The field between two guard stretches that must come through untouched.
struct GuardedField {
  std::array<unsigned char, 64> before;
  DescriptionField field;
  std::array<unsigned char, 64> after;

  GuardedField() {
    before.fill(kGuardByte);
    after.fill(kGuardByte);
  }
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] != kGuardByte || after[i] != kGuardByte) return false;
    }
    return true;
  }
};

bool AllCondensable(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7D) return false;
  }
  return true;
}

// What the clean-up leaves: the longest the condensed text may be.
std::size_t CleanedLength(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte > 0x20 && byte <= 0x7D) length = i + 1;
  }
  return length;
}

void Condense(std::string_view slice) {
  GuardedField fast;
  AssignPadded(fast.field, slice);
  DescriptionField reference = fast.field;
  DescriptionField with_extent = fast.field;
  const std::size_t most = CleanedLength(fast.field.view());

  CapturedConsole fast_console;
  CapturedConsole reference_console;
  CapturedConsole extent_console;
  CondenseDescription(fast.field, fast_console);
  CondenseDescriptionReference(reference, reference_console);
  // The field holds only blanks from the slice's end on, the hint the listing reader gives.
  const std::size_t length = CondenseDescription(with_extent, extent_console, slice.size());

  Require(fast.GuardsIntact(), "nothing beside the field is written");
  Require(fast.field.view() == reference.view(), "the fast engine gives the reference field");
  Require(fast_console.bytes() == reference_console.bytes(),
          "the fast engine types the reference warnings");
  Require(
      with_extent.view() == reference.view() && extent_console.bytes() == reference_console.bytes(),
      "the extent hint changes nothing");
  Require(length == Len(Clip(reference.view())), "the length returned is the text's");
  Require(Len(Clip(fast.field.view())) <= most, "the text never grows");
  Require(AllCondensable(fast.field.view()), "only bytes from 0x20 to 0x7D remain");
}

}  // namespace
}  // namespace brevor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t kept =
      size < brevor::DescriptionField::kCapacity ? size : brevor::DescriptionField::kCapacity;
  brevor::fuzz::Condense(std::string_view(reinterpret_cast<const char*>(data), kept));
  return 0;
}
