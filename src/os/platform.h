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
/// How the command line becomes parameters: as the console cuts it here, or as the shell did.
inline constexpr std::string_view kParameterRule =
    "The parameters are cut from the command line at blanks and commas; a name with a\n"
    "blank in it goes in double quotes.\n";
#else
inline constexpr std::string_view kHelpLineEnd = "\n";
inline constexpr std::string_view kMoreHelp = "More in the manual page: man brevor";
inline constexpr std::string_view kParameterRule =
    "Each argument is one parameter as the shell hands it over: a blank or a comma in it\n"
    "is part of the name. An argument that begins with '-' is an option, wherever it\n"
    "stands before '--', which ends the options (brevor -- -odd.dir out.bbs). The help and\n"
    "version words are the only ones: any other is refused (exit status 2), and so is a\n"
    "lone '-', since the listing and the output must be files.\n";
#endif

}  // namespace brevor

#endif  // BREVOR_OS_PLATFORM_H_
