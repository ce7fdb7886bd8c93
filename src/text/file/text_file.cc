#include "text/file/text_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "text/field/byte_scan.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kTab = '\t';
constexpr char kEndMark = '\x1a';  // Ctrl-Z
constexpr std::size_t kTabSize = 8;
constexpr std::int64_t kPageBytes = 4096;
// The rest of a long line is read in stretches from the page boundary before it: a stretch
// must reach past that boundary's page.
static_assert(TextFile::kReadAheadBytes >= kPageBytes, "the read-ahead holds a page at least");

constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> special{};
  special[static_cast<unsigned char>(kCr)] = true;
  special[static_cast<unsigned char>(kLf)] = true;
  special[static_cast<unsigned char>(kTab)] = true;
  special[static_cast<unsigned char>(kEndMark)] = true;
  return special;
}();

// The length of the run of bytes at `p` (at most `room`) that are neither CR, LF, TAB nor
// Ctrl-Z.
std::size_t OrdinaryRun(const char* p, std::size_t room) {
  // All four lie below 0x1B, and text seldom holds any other byte that low: one test tells
  // most eight-byte stretches to go over as they are.
  static_assert(kCr < kEndMark && kLf < kEndMark && kTab < kEndMark);
  std::size_t run = 0;
  while (run + 8 <= room) {
    if (AnyByteBelow(LoadEight(p + run), kEndMark + 1)) {
      for (std::size_t k = 0; k < 8; ++k) {
        if (kSpecial[static_cast<unsigned char>(p[run + k])]) return run + k;
      }
    }
    run += 8;
  }
  while (run < room && !kSpecial[static_cast<unsigned char>(p[run])]) ++run;
  return run;
}

// Within [p, stop): just past the first line end (an LF, with or without the CR before it)
// or Ctrl-Z, or nullptr when there is none.
const char* PastLineEnd(const char* p, const char* stop) {
  const auto size = static_cast<std::size_t>(stop - p);
  const auto* mark = static_cast<const char*>(std::memchr(p, kEndMark, size));
  const std::size_t before_mark = mark != nullptr ? static_cast<std::size_t>(mark - p) : size;
  const auto* lf = static_cast<const char*>(std::memchr(p, kLf, before_mark));
  if (lf != nullptr) return lf + 1;
  return mark != nullptr ? mark + 1 : nullptr;
}

}  // namespace

TextFile::TextFile(FileSystem& fs, char* record, std::size_t record_length, bool creatable)
    : fs_(fs), record_(record), record_length_(record_length), creatable_(creatable) {}

TextFile::~TextFile() {
  if (open_) fs_.Close(handle_);
}

void TextFile::Release() {
  buffer_.reset();
  line_out_.reset();
  buffer_capacity_ = 0;
  buffer_start_ = 0;
  buffer_length_ = 0;
}

FileStatus TextFile::Buffer(std::int64_t offset, std::int64_t want) {
  const std::int64_t end = std::min(offset + want, read_end_);
  if (offset >= buffer_start_ && end <= buffer_start_ + static_cast<std::int64_t>(buffer_length_)) {
    return 0;
  }
  const auto size = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(buffer_capacity_), read_end_ - offset));
  std::size_t got = 0;
  const FileStatus status = fs_.ReadAt(handle_, offset, buffer_.get(), size, got);
  if (status != 0) {
    buffer_length_ = 0;
    return status;
  }
  buffer_start_ = offset;
  buffer_length_ = got;
  // The file is shorter than when it was opened: what is gone ends the input.
  if (got < size) read_end_ = offset + static_cast<std::int64_t>(got);
  return {};
}

void TextFile::Opened(FileHandle handle, std::int64_t size, bool writable) {
  handle_ = handle;
  open_ = true;
  writable_ = writable;
  file_size_ = size;
  read_end_ = size;
  line_position_ = 0;
  line_bytes_ = 0;
  transferred_ = false;
  from_start_ = false;
  read_yet_ = false;
  marks_ = 0;
  after_end_mark_ = -1;
}

bool TextFile::Reserve() {
  if (buffer_ != nullptr && line_out_ != nullptr) return true;
  buffer_capacity_ = std::max(kReadAheadBytes, 2 * record_length_ + 2);
  buffer_.reset(static_cast<char*>(std::malloc(buffer_capacity_)));
  line_out_.reset(static_cast<char*>(std::malloc(record_length_ + 2)));
  if (buffer_ != nullptr && line_out_ != nullptr) return true;
  Release();
  return false;
}

void ReserveBuffers(TextFile& file, ErrorState& error) {
  error.Reset();
  if (!file.Reserve()) error.Fail(kInsufficientMemory);
}

void OpenFile(TextFile& file, ErrorState& error) {
  error.Reset();
  if (file.open_) return error.Fail(kFileAlreadyOpen);
  if (!file.Reserve()) return error.Fail(kInsufficientMemory);
  // The run never writes a file it opens this way, so it does not ask to: a read-only listing
  // reads as any other, and whoever watches the listing for writes is not told of one.
  FileHandle handle = kNoFile;
  FileStatus status = file.fs_.OpenExisting(file.name_, handle);
  std::int64_t size = 0;
  if (status == 0) {
    if (const FileStatus sized = file.fs_.SizeOf(handle, size); sized != 0) {
      file.fs_.Close(handle);
      status = {kAccessDenied, sized.system};
    } else if (size == 0) {
      // Reads go only as far as the size: a file whose size says nothing of its bytes (the
      // system's own files in /proc, a stale size on a network share) would read as empty.
      char byte = 0;
      std::size_t got = 0;
      const FileStatus read = file.fs_.ReadAt(handle, 0, &byte, 1, got);
      if (read != 0 || got != 0) {
        file.fs_.Close(handle);
        status = read != 0 ? FileStatus(kAccessDenied, read.system)
                           : FileStatus(kAccessDenied, 0, FailureCause::kSizeUnknown);
      }
    }
  }
  if (status != 0) {
    file.Release();
    return error.Fail(status);
  }
  file.Opened(handle, size, /*writable=*/false);
}

FileStatus TextFile::MayEmpty(FileHandle handle) {
  if (losable_.may_lose == nullptr) return {};
  std::int64_t size = 0;
  if (const FileStatus sized = fs_.SizeOf(handle, size); sized != 0) {
    return {kAccessDenied, sized.system};
  }
  if (size == 0) return {};
  std::unique_ptr<char[], Free> record(static_cast<char*>(std::malloc(losable_.record_length)));
  if (record == nullptr) return kInsufficientMemory;
  // The lines are read by the very reading of a listing, through this file's own read-ahead
  // buffer, which it does not use before its first line is written.
  const std::int64_t looked_at = std::min(size, kLookedAtBytes);
  TextFile reader(fs_, record.get(), losable_.record_length, /*creatable=*/false);
  reader.buffer_ = std::move(buffer_);
  reader.buffer_capacity_ = buffer_capacity_;
  reader.Opened(handle, looked_at, /*writable=*/false);
  ErrorState error;
  FileStatus verdict;
  while (true) {
    NextLine(reader, error);
    if (error.LastErrorCode == kRecordNotAvailable) break;
    if (error.failed()) {
      verdict = {kAccessDenied, error.SystemError};
      break;
    }
    // A line that runs on past what is looked at is not judged by its beginning.
    const std::int64_t end = reader.line_position_ + reader.line_bytes_;
    if (end == looked_at && looked_at < size) {
      const std::int64_t last = end - 1 - reader.buffer_start_;
      const bool ended = last >= 0 && last < static_cast<std::int64_t>(reader.buffer_length_) &&
                         (reader.buffer_[static_cast<std::size_t>(last)] == kLf ||
                          reader.buffer_[static_cast<std::size_t>(last)] == kEndMark);
      if (!ended) break;
    }
    if (!losable_.may_lose(std::string_view(record.get(), losable_.record_length))) {
      verdict = {kAccessDenied, 0, FailureCause::kHoldsOtherLines};
      break;
    }
  }
  buffer_ = std::move(reader.buffer_);
  reader.open_ = false;  // the handle stays this file's
  return verdict;
}

void CreateFile(TextFile& file, ErrorState& error) {
  error.Reset();
  if (file.open_) return error.Fail(kFileAlreadyOpen);
  if (!file.creatable_) return error.Fail(kNoCreateAttribute);
  // Memory first: a run that cannot have it must not have emptied the file.
  if (!file.Reserve()) return error.Fail(kInsufficientMemory);
  FileHandle handle = kNoFile;
  FileStatus status = file.fs_.CreateOrOpen(file.name_, handle);
  if (status == 0) status = file.MayEmpty(handle);
  if (status == 0) status = file.fs_.Empty(handle);
  if (status != 0) {
    if (handle != kNoFile) file.fs_.Close(handle);
    file.Release();
    return error.Fail(status);
  }
  file.Opened(handle, 0, /*writable=*/true);
}

void SetToStart(TextFile& file, ErrorState& error) {
  error.Reset();
  if (!file.open_) return error.Fail(kFileNotOpen);
  file.from_start_ = true;
}

void NextLine(TextFile& file, ErrorState& error) {
  error.Reset();
  if (!file.open_) return error.Fail(kFileNotOpen);
  file.transferred_ = false;
  file.marks_ = 0;
  const std::int64_t start =
      file.from_start_ || !file.read_yet_ ? 0 : file.line_position_ + file.line_bytes_;
  if (start >= file.read_end_) return error.Fail(kRecordNotAvailable);
  std::memset(file.record_, ' ', file.record_length_);

  // Each byte of the line stores at least one character, so the record and a line end after
  // it lie within record length + 2 bytes of the start.
  const std::size_t length = file.record_length_;
  if (const FileStatus status = file.Buffer(start, static_cast<std::int64_t>(length) + 2);
      status != 0) {
    return error.Fail(FileStatus(kAccessDenied, status.system));
  }
  const std::int64_t end = file.read_end_;
  // Reading no byte at all (the file shrank) ends the input like its end does.
  if (start >= end) return error.Fail(kRecordNotAvailable);
  const char* const buffer = file.buffer_.get();
  const auto at = [&](std::int64_t offset) { return buffer[offset - file.buffer_start_]; };
  if (at(start) == kEndMark) {
    file.after_end_mark_ = end - start - 1;
    return error.Fail(kRecordNotAvailable);
  }

  std::int64_t pos = start;
  std::size_t stored = 0;
  bool skip_rest = false;
  while (true) {
    // Ordinary bytes go over as a run; only CR, TAB and Ctrl-Z need a look of their own.
    const std::size_t room =
        pos < end ? std::min(length - stored, static_cast<std::size_t>(end - pos)) : 0;
    const char* const from = buffer + (pos - file.buffer_start_);
    std::size_t run = OrdinaryRun(from, room);
    std::memcpy(file.record_ + stored, from, run);
    stored += run;
    pos += static_cast<std::int64_t>(run);

    if (stored == length) {
      // Only a line end, a Ctrl-Z or the end of the file may follow what the record holds;
      // anything else is lost with the rest of the line.
      if (pos < end && at(pos) != kLf && at(pos) != kEndMark &&
          !(at(pos) == kCr && pos + 1 < end && at(pos + 1) == kLf)) {
        file.marks_ |= TextFile::kLongLine;
      }
      skip_rest = true;
      break;
    }
    if (pos >= end) break;  // a last line without a line end
    const char c = at(pos);
    // A line ends with CR LF, or with an LF alone as text-mode transfers and editors leave
    // it; a CR before anything else is text.
    if (c == kLf) {
      pos += 1;
      break;
    }
    if (c == kCr && pos + 1 < end && at(pos + 1) == kLf) {
      pos += 2;
      break;
    }
    if (c == kEndMark) {
      // Ends the line without being consumed here: the skip of the rest consumes it.
      skip_rest = true;
      break;
    }
    ++pos;
    if (c == kTab) {
      do {
        file.record_[stored++] = ' ';
      } while (stored % kTabSize != 0 && stored < length);
    } else {
      file.marks_ |= TextFile::kLoneCr;  // the only other byte that stops an ordinary run
      file.record_[stored++] = c;
    }
  }

  // Taken stretch by stretch: the rest of a line need not fit in memory. The end of the file
  // ends the line as a line end would, also when the file has shrunk meanwhile.
  while (skip_rest && pos < file.read_end_) {
    // Stretches at page-aligned offsets are read much faster.
    const std::int64_t aligned = pos & ~std::int64_t{kPageBytes - 1};
    if (const FileStatus status = file.Buffer(aligned, pos - aligned + 1); status != 0) {
      return error.Fail(FileStatus(kAccessDenied, status.system));
    }
    if (pos >= file.read_end_) break;
    const char* const from = file.buffer_.get() + (pos - file.buffer_start_);
    const char* const stop = file.buffer_.get() + file.buffer_length_;
    const char* const past = PastLineEnd(from, stop);
    pos += (past != nullptr ? past : stop) - from;
    if (past != nullptr) {
      if (past[-1] == kEndMark) file.marks_ |= TextFile::kEndedAtMark;
      break;
    }
  }

  file.line_position_ = start;
  file.line_bytes_ = pos - start;
  file.transferred_ = true;
  file.from_start_ = false;
  file.read_yet_ = true;
}

void AddLine(TextFile& file, ErrorState& error, std::size_t extent) {
  AddLineText(file, error,
              Clip(std::string_view(file.record_, std::min(extent, file.record_length_))));
}

void AddLineText(TextFile& file, ErrorState& error, std::string_view text) {
  error.Reset();
  if (!file.open_) return error.Fail(kFileNotOpen);
  if (!file.writable_) return error.Fail(kAccessDenied);
  // Only a file the run created and emptied is written, so no end marks stand at its end to
  // be written over: the lines go at its end.
  const std::int64_t position = file.file_size_;
  text = text.substr(0, file.record_length_);
  char* const out = file.line_out_.get();
  std::memcpy(out, text.data(), text.size());
  std::memcpy(out + text.size(), file.line_end_.data(), file.line_end_.size());
  const std::size_t bytes = text.size() + file.line_end_.size();
  if (const FileStatus status = file.fs_.WriteAt(file.handle_, position, out, bytes); status != 0) {
    return error.Fail(FileStatus(kAccessDenied, status.system));
  }

  // No buffered byte is overwritten: a stretch never reaches past the end of the file.
  file.line_position_ = position;
  file.line_bytes_ = static_cast<std::int64_t>(bytes);
  file.file_size_ = position + static_cast<std::int64_t>(bytes);
  file.read_end_ = file.file_size_;
  file.transferred_ = true;
}

std::int64_t FileBytes(TextFile& file, ErrorState& error) {
  error.Reset();
  if (!file.open_) {
    error.Fail(kFileNotOpen);
    return 0;
  }
  return file.transferred_ ? file.line_bytes_ : file.file_size_;
}

unsigned LineMarks(const TextFile& file) {
  return file.marks_;
}

std::int64_t BytesAfterEndMark(const TextFile& file) {
  return file.after_end_mark_;
}

void CloseFile(TextFile& file, ErrorState& error) {
  error.Reset();
  if (!file.open_) return error.Fail(kFileNotOpen);
  const FileStatus status = file.fs_.Close(file.handle_);
  file.handle_ = kNoFile;
  file.open_ = false;
  file.Release();
  if (status != 0) error.Fail(status);
}

}  // namespace brevor
