#include "condense/condense.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "condense/rule_engine.h"
#include "condense/rules.h"
#include "text/text_ops.h"

namespace brevor {
namespace {

// Control bytes, the tilde, DEL and everything above would reach the output listing as
// they are; a blank keeps the words apart instead.
bool IsCondensable(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7D;
}

// Returns the length of the cleaned text without its trailing blanks.
std::size_t CleanUp(DescriptionField& line, std::size_t extent) {
  // Taken once: nothing moves in the loop.
  const std::size_t length = Len(Clip(Sub(line.view(), 1, extent)));
  // Changed in place: every byte keeps its position, so nothing needs building aside.
  char* bytes = line.data();
  std::size_t i = 0;
  // Most text needs no change: eight bytes at a time are checked to lie in 0x20..0x7D.
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, bytes + i, 8);
    const std::uint64_t below = (x - 0x20 * kOnes) | (x + (0x80 - 0x7E) * kOnes) | x;
    if ((below & 0x80 * kOnes) != 0) break;
  }
  bool changed = false;
  for (; i < length; ++i) {
    if (!IsCondensable(static_cast<unsigned char>(bytes[i]))) {
      bytes[i] = ' ';
      changed = true;
    }
  }
  // Unless a byte turned blank, the text still ends where it ended.
  return changed ? Len(Clip(Sub(line.view(), 1, length))) : length;
}

void ApplyRule(const CondenseRule& rule, DescriptionField& line, Console& console) {
  switch (rule.kind) {
    case RuleKind::RemoveWord:
      RemoveWord(rule.search, line, console);
      return;
    case RuleKind::ReplaceWord:
      ReplaceWord(rule.search, rule.replacement, line, console);
      return;
    case RuleKind::ReplaceText:
      ReplaceText(rule.search, rule.replacement, line, console);
      return;
  }
}

}  // namespace

void CondenseDescription(DescriptionField& line, Console& console) {
  CondenseDescription(line, console, DescriptionField::kCapacity);
}

std::size_t CondenseDescription(DescriptionField& line, Console& console, std::size_t extent) {
  const std::size_t length = CleanUp(line, extent);
  if (length == 0) return 0;  // blank: the rules are not applied
  return ApplyCondenseRules(line, length, console);
}

void CondenseDescriptionReference(DescriptionField& line, Console& console) {
  CleanUp(line, DescriptionField::kCapacity);
  if (IsBlank(line.view())) return;
  for (const CondenseRule& rule : CondenseRules) ApplyRule(rule, line, console);
}

}  // namespace brevor
