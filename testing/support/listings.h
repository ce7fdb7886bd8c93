// Listings of as many entries as a test needs, all alike but for their names and sizes.
#ifndef BREVOR_TESTING_SUPPORT_LISTINGS_H_
#define BREVOR_TESTING_SUPPORT_LISTINGS_H_

#include <cstdio>
#include <string>

namespace brevor::testing {

/// A header line, then `entries` file entries named F0000000.ZIP, F0000001.ZIP, ... (or with
/// another first letter), each an entry line and a continuation line.
inline std::string SampleListing(int entries, char letter = 'F') {
  std::string listing = "A LISTING HEADER\r\n";
  for (int i = 0; i < entries; ++i) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "%c%07d.ZIP %8d  01-02-95  Sorts files by name, date and size.\r\n", letter, i,
                  1000 + i);
    listing += line;
    listing += std::string(31, ' ') + "| and it is supported under Windows 95.\r\n";
  }
  return listing;
}

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_LISTINGS_H_
