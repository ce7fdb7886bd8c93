// What differs between the platforms in what a person reads, beside the program's own output.
#ifndef BREVOR_OS_PLATFORM_H_
#define BREVOR_OS_PLATFORM_H_

#include <string_view>

namespace brevor {

#if defined(_WIN32)
/// Whether WWIV here reads a FILES.BBS whose lines end with a line feed alone: on POSIX it
/// reads text files as bytes, and a CR would stay in every description; on Windows CR LF.
inline constexpr bool kWwivReadsLf = false;
/// How the help, the version and a check's lines end: as the platform's own tools end theirs.
inline constexpr std::string_view kHelpLineEnd = "\r\n";
/// Where the help sends a person for more.
inline constexpr std::string_view kMoreHelp =
    "More in README.TXT and MANUAL.TXT, beside brevor.exe";
/// How the command line becomes parameters: as the console cuts it here, or as the shell did.
inline constexpr std::string_view kParameterRule =
    "The parameters are cut from the command line at blanks and commas; a name with\n"
    "a blank in it goes in double quotes. --check and --keep-empty are taken from the\n"
    "start of the line (and --layout=, --lf and --for=), a help or version word from\n"
    "anywhere on it; every other word is a name or a number, also one that begins\n"
    "with '-'.\n";
#else
inline constexpr bool kWwivReadsLf = true;
inline constexpr std::string_view kHelpLineEnd = "\n";
inline constexpr std::string_view kMoreHelp = "More in the manual page: man brevor";
inline constexpr std::string_view kParameterRule =
    "Each argument is one parameter as the shell hands it over: a blank or a comma\n"
    "in it is part of the name. An argument that begins with '-' is an option,\n"
    "wherever it stands before '--', which ends the options (brevor -- -odd.dir\n"
    "out.bbs). Those above are the only ones: any other is refused (exit status 2),\n"
    "and so is a lone '-', since the listing and the output must be files.\n";
#endif

}  // namespace brevor

#endif  // BREVOR_OS_PLATFORM_H_
