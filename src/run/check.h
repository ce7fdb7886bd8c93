// A check of a listing (--check): it is read as a run reads it, through the same reader and the
// same converter, and nothing is written. What a run leaves out, joins where it does not belong
// or reads apart from the rule is told one line a finding, as compilers tell theirs:
// "INPUT:LINE: KIND: TEXT", then one line with the counts.
#ifndef BREVOR_RUN_CHECK_H_
#define BREVOR_RUN_CHECK_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "os/file_system.h"
#include "text/command/command_line.h"
#include "text/console/console.h"

namespace brevor {

/// What a check finds, in the order a line's findings are told.
enum class Finding : std::size_t {
  kLongLine,            // longer than 255 characters: the rest was skipped
  kLoneCr,              // a CR without an LF, read as a character of the line
  kAfterEndMark,        // text after a Ctrl-Z: read as a line of its own, or never read
  kPastColumn83,        // text after the description's last column, which no run takes
  kBeforeFirstEntry,    // dropped as the listing's header
  kHeaderAsEntry,       // a period in columns 1 to 12, but no size and date: a header
  kEntryWithoutPeriod,  // laid out as a file entry, read as a continuation line
  kHeaderJoined,        // text in columns 1 to 31, and its description joined to the entry
  kTextDropped,         // text in columns 1 to 31 and none in the description: dropped
  kLeftOut,             // an entry without a description, which a run does not write
  kCut,                 // an entry the line length shortens (only with a line length given)
  kImporterCuts,        // written, but longer than the importer (--for) keeps or reads whole
  kNameRefused,         // written, but a name the importer (--for) refuses
  kCount,
};

/// The kinds' names, as the finding lines and the summary give them.
inline constexpr std::array<std::string_view, static_cast<std::size_t>(Finding::kCount)>
    kFindingNames = {"long line",
                     "lone CR",
                     "after end mark",
                     "past column 83",
                     "before first entry",
                     "header as entry",
                     "entry without period",
                     "header joined",
                     "text dropped",
                     "left out",
                     "cut",
                     "importer cuts",
                     "name refused"};

/// Checks the listing the command line names (--check INPUT [LINELENGTH]) on the calling
/// thread, typing to `console`; returns 0 when nothing was found, 1 when something was or the
/// listing could not be read through, 2 for a refused command line.
int RunCheck(const CommandLine& command_line, Console& console, FileSystem& files);

}  // namespace brevor

#endif  // BREVOR_RUN_CHECK_H_
