// The FILES.BBS importers of today's BBS packages, and what each reads whole: the layout, the
// line ends and the line length a run gives it (--for=NAME), and what it would still cut or
// refuse (what a check with --for tells).
#ifndef BREVOR_RUN_IMPORTERS_H_
#define BREVOR_RUN_IMPORTERS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brevor {

/// How an output line is laid out.
enum class Layout {
  kPcboard,  // columns 1 to 33 of the entry line (name, size, date), the description after
  kName,     // the name's 12 columns, a blank, the description from column 14
};

struct Importer {
  std::string_view name;  // the word --for takes
  Layout layout;
  bool lf;                        // lines end with a line feed alone (on this platform)
  std::int32_t line_length;       // unless a line length is given
  std::size_t description_limit;  // the most characters of a description it keeps; 0: all
  std::size_t line_limit;         // the most bytes of a line it reads whole; 0: any
  bool refuses_unsafe_names;      // names with & ' ( ) $ ^, or starting with $ # _
  std::string_view what;          // what it is, for the table --for=list prints
};

/// Every importer, in the order --for=list shows them.
std::span<const Importer> Importers();

/// The importer `name` names, or null.
const Importer* FindImporter(std::string_view name);

/// The known names, "synchronet, synchronet-c, ...", for the line that refuses another.
std::string ImporterNames();

/// The table --for=list prints, a line an importer, ended by `line_end`.
std::string ImporterTable(std::string_view line_end);

/// Whether `importer` would refuse the file name `name` (columns 1 to 12, without blanks).
bool RefusesName(const Importer& importer, std::string_view name);

}  // namespace brevor

#endif  // BREVOR_RUN_IMPORTERS_H_
