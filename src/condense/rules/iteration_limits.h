// How far one rewrite call may go, and the warning line it types when it gets there. Both the
// straightforward procedures and the fast engine stop at these limits with these lines.
#ifndef BREVOR_CONDENSE_RULES_ITERATION_LIMITS_H_
#define BREVOR_CONDENSE_RULES_ITERATION_LIMITS_H_

#include <cstddef>
#include <string_view>

#include "text/console/console.h"

namespace brevor {

/// Changes within one pass of RemoveWord or ReplaceWord; the next one types the warning.
inline constexpr std::size_t kWordPassLimit = 50;
/// Changes within one ReplaceText call; the next one types the warning.
inline constexpr std::size_t kTextLimit = 100;

/// "Too Many Iterations - Remove WORD,DESC" and CR LF; `desc` is the whole field.
[[gnu::cold, gnu::noinline]] void TypeRemoveWarning(Console& console, std::string_view word,
                                                    std::string_view desc);

/// "Too Many Iterations - Replace SEARCHED,REPLACEMENT,DESC" and CR LF.
[[gnu::cold, gnu::noinline]] void TypeReplaceWarning(Console& console, std::string_view searched,
                                                     std::string_view replacement,
                                                     std::string_view desc);

}  // namespace brevor

#endif  // BREVOR_CONDENSE_RULES_ITERATION_LIMITS_H_
