// How a line of a DIR listing is laid out, beside what the converter makes of it: the shapes a
// check of the listing tells apart, where the converter's rules and the listing's author part.
#ifndef BREVOR_LISTING_LINE_SHAPE_H_
#define BREVOR_LISTING_LINE_SHAPE_H_

#include "condense/slice/description_field.h"

namespace brevor {

/// Whether columns 13 to 21 hold a size (digits that end in column 21, blanks before them),
/// columns 22 and 23 are blank, and columns 24 to 31 hold a date (MM-DD-YY; a blank may stand
/// for a leading zero of the month or the day), as a file entry line has them.
bool HasSizeAndDate(const DescriptionField& line);

/// Whether an entry line (a period in columns 1 to 12) reads as a listing's header rather than
/// a file: it has no size and date, or its name columns hold a rule (three or more of '=', '-'
/// or '*' in a row).
bool LooksLikeHeader(const DescriptionField& line);

/// Whether a line without a period in columns 1 to 12 is laid out as a file entry all the same:
/// one word from column 1 within the name columns, then a size and a date (a file whose name
/// has no extension).
bool LooksLikeEntryWithoutPeriod(const DescriptionField& line);

/// Whether columns 1 to 31, which are blank on a continuation line, hold text.
bool HasTextBeforeContinuation(const DescriptionField& line);

/// Whether the line holds text after column 83, the last of the description.
bool HasTextPastDescription(const DescriptionField& line);

}  // namespace brevor

#endif  // BREVOR_LISTING_LINE_SHAPE_H_
