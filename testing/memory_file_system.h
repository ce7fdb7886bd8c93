// Files kept in memory, for tests and fuzz targets: fast, free of the disk's surprises unless
// it is told to make one. Any call can be made to fail with a chosen code, which is how a
// failed read or a short write is tried without a failing device.
#ifndef BREVOR_TESTING_MEMORY_FILE_SYSTEM_H_
#define BREVOR_TESTING_MEMORY_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_system.h"

namespace brevor {

class MemoryFileSystem final : public FileSystem {
 public:
  enum class Call { kOpen, kCreate, kRead, kWrite, kSize, kClose, kEmpty };

  /// The file `name` holds exactly `bytes` afterwards; it is made if need be. Every name of
  /// the file, and every open handle of it, sees the change.
  void SetFile(std::string_view name, std::string_view bytes);
  /// Appends to the file `name`, which must exist.
  void Append(std::string_view name, std::string_view bytes);
  /// `alias` becomes another name of the file `name` (a link); `name` must exist.
  void Link(std::string_view alias, std::string_view name);
  /// A directory: opening or creating it is refused with 5, and names below it can be made.
  void MakeDirectory(std::string_view name);
  /// From now on the file may only be read: opening it to write, and so emptying it, is
  /// refused with 5.
  void SetReadOnly(std::string_view name);

  bool Exists(std::string_view name) const;
  /// What the file holds; empty when there is no such file.
  std::string Contents(std::string_view name) const;
  /// How many handles are open.
  std::size_t open_handles() const;

  /// Every call of this kind after the first `skip` ones fails with `code` (5 for a read or a
  /// write that the disk refuses, for instance) and the system error number `system`. A failed
  /// write writes nothing; a failed close releases the file all the same.
  void Fail(Call call, std::uint16_t code, std::size_t skip = 0, std::int32_t system = 0);

  /// `peer` runs before every call of the file system (but the ones it makes itself), as
  /// another program that tries its luck at any moment would, on the thread that makes the
  /// call: in a run on two threads, on either of them, and so it must be safe on both. Set it
  /// only while no run is going on.
  void BeforeEachCall(std::function<void()> peer) { peer_ = std::move(peer); }

  // The file system's calls, each of which a fault can make fail (see Fail).
  FileStatus OpenExisting(std::string_view name, FileHandle& handle) override;
  FileStatus Close(FileHandle handle) override;
  FileStatus SizeOf(FileHandle handle, std::int64_t& size) override;
  FileStatus CreateOrOpen(std::string_view name, FileHandle& handle) override;
  FileStatus Empty(FileHandle handle) override;
  FileStatus ReadAt(FileHandle handle, std::int64_t offset, char* data, std::size_t size,
                    std::size_t& done) override;
  FileStatus WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                     std::size_t size) override;
  bool Identify(std::string_view name, FileIdentity& identity, std::int64_t& size) override;

 private:
  struct Node {
    std::string bytes;
    bool directory = false;
    bool read_only = false;
  };
  struct Fault {
    bool armed = false;
    std::uint16_t code = 0;
    std::size_t skip = 0;
    std::size_t calls = 0;
    std::int32_t system = 0;
  };

  // What a fault gives this call, or 0; counts the call.
  FileStatus Injected(Call call);
  // Gives the peer its turn.
  void LetPeerIn();
  // Opens a handle of `node`.
  FileHandle Open(const std::shared_ptr<Node>& node, bool writable);
  // 3 when the directory part of the name names no directory, else 2.
  std::uint16_t MissingCode(std::string_view name) const;
  struct Opened {
    std::shared_ptr<Node> node;  // none: the slot is free
    bool writable = false;
  };
  Node* Find(std::string_view name) const;
  const Opened* Find(FileHandle handle) const;
  bool Held(const Node* node) const;

  // A run may read on one thread while it writes on another.
  using Lock = std::lock_guard<std::mutex>;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Node>, std::less<>> names_;
  std::vector<Opened> handles_;  // by handle
  Fault faults_[7];
  std::function<void()> peer_;
};

}  // namespace brevor

#endif  // BREVOR_TESTING_MEMORY_FILE_SYSTEM_H_
