// Making description fields from texts, and checking them whole: the text and every padding
// blank after it.
#ifndef BREVOR_TESTING_SUPPORT_FIELD_H_
#define BREVOR_TESTING_SUPPORT_FIELD_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "condense/slice/description_field.h"
#include "text/field/fields.h"
#include "text/field/text_ops.h"

namespace brevor::testing {

/// The field holding `text`, cut or filled with blanks.
inline DescriptionField MakeField(std::string_view text) {
  DescriptionField field;
  AssignPadded(field, text);
  return field;
}

/// `text` filled with blanks to the whole width of a description field.
inline std::string Padded(std::string_view text) {
  std::string out(text);
  out.resize(DescriptionField::kCapacity, ' ');
  return out;
}

inline std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(part);
  return out;
}

/// Passes when the field holds exactly `want` followed by nothing but blanks.
inline ::testing::AssertionResult HoldsText(const DescriptionField& field, std::string_view want) {
  if (field.view() == Padded(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "field holds '" << Clip(field.view()) << "' (clipped), want '" << want << "'";
}

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_FIELD_H_
