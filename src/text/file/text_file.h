// A file of lines (ended by CR LF, or by an LF alone) seen through one fixed-length record:
// NextLine reads the next line into the record, AddLine appends the record as a line. Every
// operation starts by resetting the error state and reports its failure there.
#ifndef BREVOR_TEXT_FILE_TEXT_FILE_H_
#define BREVOR_TEXT_FILE_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "os/file_system.h"
#include "text/file/error_state.h"

#ifndef BREVOR_READ_AHEAD_BYTES
#define BREVOR_READ_AHEAD_BYTES (256 * 1024)
#endif

namespace brevor {

class TextFile {
 public:
  /// The read-ahead stretch, unless twice the record is more. Big enough that a listing is read
  /// in few system calls (smaller reads cost markedly more per byte); never below twice the
  /// record, so the first record-length bytes of a line and its line end always fit in one.
  /// The fuzz build lowers it (BREVOR_READ_AHEAD_BYTES), so that small inputs refill it too.
  static constexpr std::size_t kReadAheadBytes = BREVOR_READ_AHEAD_BYTES;

  /// `record` is the caller's field of `record_length` bytes; it must outlive the file, as must
  /// `fs`. Only a creatable file may be given to CreateFile. A creatable file is one the run
  /// writes (its output), which the file system lets nobody else use meanwhile; any other is
  /// one it reads, which it opens for reading alone.
  TextFile(FileSystem& fs, char* record, std::size_t record_length, bool creatable);
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  /// Closes the file if it is still open.
  ~TextFile();

  /// The name used, byte for byte, by the next OpenFile and CreateFile.
  void SetName(std::string_view name) { name_.assign(name); }
  /// What AddLine writes after every line: CR LF unless told otherwise (at most two bytes).
  void SetLineEnd(std::string_view end) { line_end_ = end.substr(0, 2); }

  /// How much of an existing file CreateFile looks at before it empties it.
  static constexpr std::int64_t kLookedAtBytes = 64 * 1024;
  /// Lines that CreateFile may lose: it empties an existing file only when every whole line of
  /// its first kLookedAtBytes, read as NextLine reads lines into a record of `record_length`,
  /// passes `may_lose`; otherwise it refuses the file (5), which keeps every byte. A slip of
  /// the hand (two names swapped) then costs nobody a file that is not one the run could make
  /// again.
  struct LosableLines {
    std::size_t record_length = 0;
    bool (*may_lose)(std::string_view record) = nullptr;  // null: any file is emptied
  };
  void SetLosableLines(LosableLines losable) { losable_ = losable; }

  bool is_open() const { return open_; }

  /// What the last NextLine met that the reading rules treat apart, as bits.
  enum LineMark : unsigned {
    kLongLine = 1,     // more than the record before the line end: the rest was skipped
    kLoneCr = 2,       // a CR without an LF after it, kept as an ordinary character
    kEndedAtMark = 4,  // a Ctrl-Z ended the line: what follows it is read as the next line
  };

 private:
  friend void ReserveBuffers(TextFile& file, ErrorState& error);
  friend void OpenFile(TextFile& file, ErrorState& error);
  friend void CreateFile(TextFile& file, ErrorState& error);
  friend void SetToStart(TextFile& file, ErrorState& error);
  friend void NextLine(TextFile& file, ErrorState& error);
  friend void AddLine(TextFile& file, ErrorState& error, std::size_t extent);
  friend void AddLineText(TextFile& file, ErrorState& error, std::string_view text);
  friend std::int64_t FileBytes(TextFile& file, ErrorState& error);
  friend unsigned LineMarks(const TextFile& file);
  friend std::int64_t BytesAfterEndMark(const TextFile& file);
  friend void CloseFile(TextFile& file, ErrorState& error);

  /// Allocates the buffers unless they are there; false when memory for them cannot be had.
  bool Reserve();
  /// Makes the read-ahead buffer hold the file from `offset` for `want` bytes, or up to the
  /// end of the file; refills from `offset` when the buffered stretch does not.
  FileStatus Buffer(std::int64_t offset, std::int64_t want);
  /// The file is open on `handle`, of `size` bytes.
  void Opened(FileHandle handle, std::int64_t size, bool writable);
  /// 0 when the file just opened on `handle` holds only lines it may lose, or nothing.
  FileStatus MayEmpty(FileHandle handle);
  void Release();

  FileSystem& fs_;
  char* const record_;
  const std::size_t record_length_;
  const bool creatable_;
  std::string name_;
  std::string_view line_end_ = "\r\n";
  LosableLines losable_;

  FileHandle handle_ = kNoFile;
  bool open_ = false;
  bool writable_ = false;
  std::int64_t file_size_ = 0;  // taken at opening, grown by AddLine
  std::int64_t read_end_ = 0;   // reads stop here: the size, less if the file shrank under us
  std::int64_t line_position_ = 0;
  std::int64_t line_bytes_ = 0;
  bool transferred_ = false;
  bool from_start_ = false;
  bool read_yet_ = false;
  // Set only where a line is read apart from the rule (see LineMark), and cleared by every
  // NextLine; -1 until a Ctrl-Z at a line's start ends the input.
  unsigned marks_ = 0;
  std::int64_t after_end_mark_ = -1;

  // Taken from malloc, which reports a failure, where operator new would end a run that has
  // a new-handler (see main) before OpenFile could report it.
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char[], Free> buffer_;  // read-ahead, allocated at opening
  std::size_t buffer_capacity_ = 0;
  std::int64_t buffer_start_ = 0;  // file offset of buffer_[0]
  std::size_t buffer_length_ = 0;
  std::unique_ptr<char[], Free> line_out_;  // one written line and its CR LF
};

/// Sets up the file's buffers ahead of its OpenFile, which then uses them: a run can make sure
/// of the memory before it empties its output. 8 when it cannot be had.
void ReserveBuffers(TextFile& file, ErrorState& error);
/// Opens the existing file to read it, and only to read it: others may read it meanwhile, but
/// nobody may write it (the file system's sharing).
void OpenFile(TextFile& file, ErrorState& error);
/// Creates the file or empties it, and leaves it open to write: it is held from before its
/// first byte is lost until it is closed, so nobody can take it in between. An existing file
/// that holds lines it may not lose (SetLosableLines) is refused and kept as it is.
void CreateFile(TextFile& file, ErrorState& error);
void SetToStart(TextFile& file, ErrorState& error);
void NextLine(TextFile& file, ErrorState& error);
/// `extent`: the record holds only blanks from there on, so its clipping need not look further.
void AddLine(TextFile& file, ErrorState& error, std::size_t extent = SIZE_MAX);
/// AddLine of a record that holds `text` and blanks after it, given the text itself: for a
/// writer that has the line but not the record.
void AddLineText(TextFile& file, ErrorState& error, std::string_view text);
/// The bytes the last NextLine consumed or the last AddLine wrote; before either, the size.
std::int64_t FileBytes(TextFile& file, ErrorState& error);
/// The LineMark bits of the line the last NextLine read; 0 for a line read by the rule.
unsigned LineMarks(const TextFile& file);
/// Once a Ctrl-Z at a line's start has ended the input: the bytes after it, which are never
/// read. -1 while the input has not ended so.
std::int64_t BytesAfterEndMark(const TextFile& file);
void CloseFile(TextFile& file, ErrorState& error);

}  // namespace brevor

#endif  // BREVOR_TEXT_FILE_TEXT_FILE_H_
