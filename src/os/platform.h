// What differs between the platforms in what a person reads, beside the program's own output.
#ifndef BREVOR_OS_PLATFORM_H_
#define BREVOR_OS_PLATFORM_H_

#include <string_view>

namespace brevor {

#if defined(_WIN32)
/// How the help and the version end their lines: as the platform's own tools end theirs.
inline constexpr std::string_view kHelpLineEnd = "\r\n";
/// Where the help sends a person for more.
inline constexpr std::string_view kMoreHelp =
    "More in README.TXT and MANUAL.TXT, beside brevor.exe";
#else
inline constexpr std::string_view kHelpLineEnd = "\n";
inline constexpr std::string_view kMoreHelp = "More in the manual page: man brevor";
#endif

}  // namespace brevor

#endif  // BREVOR_OS_PLATFORM_H_
