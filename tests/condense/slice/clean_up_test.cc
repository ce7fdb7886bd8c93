#include "condense/slice/clean_up.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/support/field.h"

namespace brevor {
namespace {

using testing::HoldsText;
using testing::MakeField;

// The rule byte by byte: 0x20 to 0x7D stay, everything else becomes a blank.
std::string Cleaned(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7D) c = ' ';
  }
  return text;
}

std::size_t ClippedLength(const std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? 0 : last + 1;
}

void ExpectCleanedUp(const std::string& text) {
  DescriptionField line = MakeField(text);
  const std::string want = Cleaned(text);
  EXPECT_EQ(CleanUp(line, text.size()), ClippedLength(want));
  EXPECT_TRUE(HoldsText(line, want));
}

// Lengths around the eight-byte steps, where the last step overlaps the one before it, and
// around 64, up to which a text is cleaned as one block.
TEST(CleanUp, EveryByteAtEveryPlace) {
  for (const std::size_t length :
       {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 50u, 63u, 64u, 65u, 100u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(length, 'x');
        text[at] = static_cast<char>(byte);
        SCOPED_TRACE(::testing::Message()
                     << "length " << length << ", byte " << byte << " at " << at);
        ExpectCleanedUp(text);
      }
    }
  }
}

// Neighbouring bytes at the edges of the range: a sum or difference on one byte must not reach
// the next.
TEST(CleanUp, EdgeBytesSideBySide) {
  const char edges[] = {'\x00', '\x1F', '\x20', '\x21', '\x7D', '\x7E', '\x7F', '\x80', '\xFF'};
  for (const char first : edges) {
    for (const char second : edges) {
      std::string text;
      for (std::size_t i = 0; i < 21; ++i) text.push_back(i % 2 == 0 ? first : second);
      text.push_back('z');  // keeps the text's end where it is
      SCOPED_TRACE(::testing::Message() << "bytes " << +static_cast<unsigned char>(first) << " and "
                                        << +static_cast<unsigned char>(second));
      ExpectCleanedUp(text);
    }
  }
}

}  // namespace
}  // namespace brevor
