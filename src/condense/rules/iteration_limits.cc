/*
 * Each warning is joined into one string, its fields separated by bare commas, and typed with a
 * single TypeText call; the counting against the limits happens in the callers.
 */
#include "condense/rules/iteration_limits.h"

#include "text/field/text_ops.h"

namespace brevor {

void TypeRemoveWarning(Console& console, std::string_view word, std::string_view desc) {
  TypeText(console, Join("Too Many Iterations - Remove ", word, ",", desc, "\r\n"));
}

void TypeReplaceWarning(Console& console, std::string_view searched, std::string_view replacement,
                        std::string_view desc) {
  TypeText(console,
           Join("Too Many Iterations - Replace ", searched, ",", replacement, ",", desc, "\r\n"));
}

}  // namespace brevor
