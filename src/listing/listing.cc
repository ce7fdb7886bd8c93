#include "listing/listing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "condense/condense.h"
#include "text/field/byte_scan.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

constexpr std::size_t kNameColumns = 12;  // a period here makes an entry line
constexpr std::size_t kPiece = DescElement::kCapacity;

// An entry is written only when it is pending and at least one piece was queued for it.
bool EntryPending(EntryAssembly& entries) {
  return entries.Queue.QueueCount(entries.error) != 0 &&
         !IsBlank(Sub(entries.LINE, 1, entries.blank_from));
}

// Whether the clipped piece starts with a blank or holds two blanks together, looked at eight
// pairs of neighbours at a time: most pieces are tidy already.
bool NeedsTidying(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == ' ') return true;
  std::array<char, kPiece + 9> bytes;
  bytes.fill('x');  // no pair of blanks beyond the text
  std::memcpy(bytes.data(), text.data(), text.size());
  for (std::size_t i = 0; i + 1 < text.size(); i += 8) {
    // A zero byte where a byte and its right neighbour are both blanks.
    const std::uint64_t both = (LoadEight(bytes.data() + i) ^ kEightBlanks) |
                               (LoadEight(bytes.data() + i + 1) ^ kEightBlanks);
    if (AnyZeroByte(both)) return true;
  }
  return false;
}

// The piece without its leading blanks and with every run of blanks before its last
// character cut to one blank (what repeating "keep the first blank of the leftmost run" comes
// to), filled with blanks again. Returns the piece's clipped length.
std::size_t TidyPiece(DescElement& piece) {
  const std::string_view text = Clip(piece.view());
  if (!NeedsTidying(text)) return text.size();
  std::array<char, kPiece> tidy;
  std::size_t size = 0;
  for (const char c : text) {
    if (c == ' ' && (size == 0 || tidy[size - 1] == ' ')) continue;
    tidy[size++] = c;
  }
  AssignPadded(piece, std::string_view(tidy.data(), size));
  return size;
}

}  // namespace

bool IsEntryLine(const DescriptionField& Line) {
  return std::memchr(Line.data(), '.', kNameColumns) != nullptr;
}

bool IsLineARunMayWrite(std::string_view record) {
  return IsBlank(record) || record.substr(0, kNameColumns).find('.') != std::string_view::npos;
}

namespace {

// An entry line has come, or the end of the input: the pending entry is written, or counted as
// left out when none of its description was left (or written as its kept columns alone,
// when empty entries are kept).
bool EndPendingEntry(EntryAssembly& entries) {
  if (EntryPending(entries)) return FlushEntry(entries);
  if (!entries.entry_seen) return true;
  if (!entries.keep_empty) {
    ++entries.entries_left_out;
    return true;
  }
  ++entries.entries_kept_empty;
  return FlushEntry(entries);  // no piece is queued: the kept columns without trailing blanks
}

}  // namespace

bool ConvertLine(EntryAssembly& entries, DescriptionField& Line, Console& console) {
  if (IsEntryLine(Line)) {
    if (!EndPendingEntry(entries)) return false;
    entries.entry_seen = true;
    // The whole line becomes the pending entry; of the rest of LINE only what may not be
    // blank yet is blanked.
    constexpr std::size_t kRecord = DescriptionField::kCapacity;
    std::memcpy(entries.LINE.data(), Line.data(), kRecord);
    if (entries.blank_from > kRecord) {
      std::memset(entries.LINE.data() + kRecord, ' ', entries.blank_from - kRecord);
    }
    entries.blank_from = kRecord;
    entries.Queue.QueueClear(entries.error);
  }
  if (!entries.entry_seen) ++entries.lines_before_first_entry;
  if (CondenseSlice(Line, Line, console) == 0) return true;  // nothing is left of it
  AssignPadded(entries.DescText, Line);
  entries.Queue.QueueAdd(entries.DescText, entries.error);
  return !entries.error.failed();
}

std::size_t CondenseSlice(const DescriptionField& Line, DescriptionField& slice, Console& console) {
  AssignPadded(slice, Sub(Line, kSliceStart, kSliceLength));
  if (IsBlank(slice)) return 0;
  return CondenseDescription(slice, console, kSliceLength);
}

bool FinishListing(EntryAssembly& entries) {
  return EndPendingEntry(entries);
}

bool FlushEntry(EntryAssembly& entries) {
  const std::size_t line_length = static_cast<std::size_t>(entries.LineLength);
  constexpr std::size_t kLine = decltype(entries.LINE)::kCapacity;
  char* const line = entries.LINE.data();
  // Columns 1 to 33 (or, in the name layout, the name's 12 and a blank) stay as the entry line
  // has them; the entry line's own text after them reaches the output only through its piece.
  const std::size_t kept = entries.kept_columns;
  std::size_t& extent = entries.blank_from;  // LINE holds only blanks from here on
  if (extent > kept) {
    std::memset(line + kept, ' ', extent - kept);
    extent = kept;
  }
  if (kept == EntryAssembly::kNameColumns) line[kNameColumns] = ' ';
  // The length of the joined line without its trailing blanks, kept up with every piece.
  std::size_t clipped = Len(Clip(Sub(entries.LINE, 1, extent)));
  bool cut = false;  // some of the joined text did not fit

  while (entries.Queue.QueueCount(entries.error) != 0) {
    entries.Queue.QueueGet(1, entries.DescText, entries.error);
    if (entries.error.failed()) break;
    entries.Queue.QueueDelete(entries.error);
    if (entries.error.failed()) break;
    const std::size_t piece_size = TidyPiece(entries.DescText);

    // The kept columns, then the gathered description without its trailing blanks, one blank
    // and the piece, moved left past any leading blanks (for the first piece, the separating
    // blank itself). The gathered text is LINE from the column after the kept ones to the
    // clipped length, since no pass leaves the line longer than LineLength; the piece's own
    // trailing blanks are padding.
    const std::string_view piece(entries.DescText.data(), piece_size);
    std::size_t end;
    if (clipped <= kept) {
      // Nothing gathered yet: Left drops the separating blank, the piece starts after the
      // kept columns (TidyPiece left it no leading blank).
      end = kept + std::min(piece.size(), kLine - kept);
      std::memcpy(line + kept, piece.data(), end - kept);
    } else if (line[kept] != ' ') {
      // The gathered text starts with its first piece, so nothing moves: the blank and the
      // piece follow it where it stands.
      end = std::min(clipped + 1 + piece.size(), kLine);
      cut |= clipped + 1 + piece.size() > kLine;
      if (clipped < kLine) line[clipped] = ' ';  // a full LINE keeps what it holds
      if (end > clipped + 1) std::memcpy(line + clipped + 1, piece.data(), end - clipped - 1);
    } else {
      // Only when the column after the kept ones was blank: build the join aside and move it
      // left.
      const std::string_view gathered =
          Sub(entries.LINE, static_cast<long>(kept) + 1, clipped - kept);
      std::array<char, kLine + 1 + kPiece> joined;
      std::size_t size = gathered.size();
      std::memcpy(joined.data(), gathered.data(), size);
      joined[size++] = ' ';
      std::memcpy(joined.data() + size, piece.data(), piece.size());
      size += piece.size();
      std::size_t first = 0;
      while (first < size && joined[first] == ' ') ++first;
      const std::size_t moved = std::min(size - first, kLine - kept);
      cut |= moved < size - first;
      std::memcpy(line + kept, joined.data() + first, moved);
      end = kept + moved;
    }
    if (extent > end) std::memset(line + end, ' ', extent - end);
    extent = std::max(extent, end);
    while (end > 0 && line[end - 1] == ' ') --end;  // only a cut at 4,000 can end in a blank
    clipped = end;

    // The cut falls exactly after column LineLength, inside a word if need be, and the
    // pieces still queued are not used.
    if (clipped > line_length) {
      cut = true;
      std::memset(line + line_length, ' ', extent - line_length);
      extent = line_length;
      clipped = Len(Clip(Sub(entries.LINE, 1, line_length)));  // the cut may end in a blank
      break;
    }
  }
  if (!entries.output.Add(Sub(entries.LINE, 1, clipped), entries.error)) return false;
  ++entries.entries_written;
  if (cut) ++entries.entries_cut;
  return true;
}

}  // namespace brevor
