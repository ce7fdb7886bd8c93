/*
 * Answers questions about importers from one constant table, whose order the listings follow.
 * FindImporter gives a row by name, and RefusesName tests a file name against such a row.
 */
#include "run/importers.h"

#include <array>

#include "os/platform.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// As each importer's own FILES.BBS reading was followed, line by line, from its public
// sources, and run over converted listings.
constexpr std::array<Importer, 8> kImporters = {{
    {"synchronet", Layout::kPcboard, false, 255, 0, 0, true, "addfiles.js, description at 33"},
    {"synchronet-c", Layout::kPcboard, false, 249, 0, 254, true,
     "the C ADDFILES: 254 bytes a line"},
    {"wwiv", Layout::kPcboard, kWwivReadsLf, 249, 55, 0, false, "PCB mode; keeps 55 characters"},
    {"mbse", Layout::kName, false, 255, 0, 0, false, "takes no size or date"},
    {"mystic", Layout::kName, false, 63, 50, 0, false, "keeps 50 characters"},
    {"renegade", Layout::kName, false, 63, 50, 0, false, "keeps 50 characters"},
    {"maximus", Layout::kName, false, 255, 0, 0, false, "areas without list dates"},
    {"enigma", Layout::kName, false, 255, 0, 0, false, "reads the name layout whole"},
}};

}  // namespace

std::span<const Importer> Importers() {
  return kImporters;
}

const Importer* FindImporter(std::string_view name) {
  for (const Importer& importer : kImporters) {
    // The match is exact, case included. The pointer leads into the constant table, so it stays
    // valid and is not to be freed.
    if (importer.name == name) return &importer;
  }
  return nullptr;
}

std::string ImporterNames() {
  std::string names;
  for (const Importer& importer : kImporters) {
    if (!names.empty()) names.append(", ");
    names.append(importer.name);
  }
  return names;
}

std::string ImporterTable(std::string_view line_end) {
  std::string table;
  for (const Importer& importer : kImporters) {
    std::string row = Join("  --for=", importer.name);
    // The prefix takes 8 characters and the longest name, synchronet-c, 12, which leaves one
    // blank. A name over 13 characters would be cut here.
    row.resize(21, ' ');
    row.append(importer.layout == Layout::kName ? "--layout=name    " : "--layout=pcboard ");
    row.append(importer.lf ? "--lf " : "     ");
    const std::string length = std::to_string(importer.line_length);
    // Right-aligns the length in three places: 63 gets one blank, 255 none. Four digits would wrap
    // the unsigned subtraction to a huge count.
    row.append(Join(std::string(3 - length.size(), ' '), length, "  ", importer.what, line_end));
    table.append(row);
  }
  return table;
}

bool RefusesName(const Importer& importer, std::string_view name) {
  // The empty test has to precede front(), which needs a character.
  if (!importer.refuses_unsafe_names || name.empty()) return false;
  if (name.front() == '$' || name.front() == '#' || name.front() == '_') return true;
  // These count anywhere in the name, # and _ only at its start: A_B.ZIP passes, _AB.ZIP is
  // refused.
  return name.find_first_of("&'()$^") != std::string_view::npos;
}

}  // namespace brevor
