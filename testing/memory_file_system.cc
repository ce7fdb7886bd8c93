/*
 * Keeps a tree of names in memory, each name mapped to a shared node, and a table of open handles
 * in which a handle is simply an index. One mutex guards names, handles and faults. The calls that
 * open, read, write, size, empty or close first run the peer, then take the lock, and only then
 * look at the state, so they see whatever the peer changed. The open calls ask for an injected
 * fault before they look up the name; the others check the handle first, and Close releases it
 * before asking.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "os/error_code.h"

namespace brevor {

void MemoryFileSystem::SetFile(std::string_view name, std::string_view bytes) {
  const Lock lock(mutex_);
  Node* node = Find(name);
  if (node == nullptr) {
    auto made = std::make_shared<Node>();
    node = made.get();
    names_.emplace(std::string(name), std::move(made));
  }
  node->bytes.assign(bytes);
}

void MemoryFileSystem::Append(std::string_view name, std::string_view bytes) {
  const Lock lock(mutex_);
  // A name that is not there is passed over; nothing is made for it.
  if (Node* node = Find(name)) node->bytes.append(bytes);
}

void MemoryFileSystem::Link(std::string_view alias, std::string_view name) {
  const Lock lock(mutex_);
  const auto found = names_.find(name);
  // Both names now share one node, so a handle opened through either makes Held true for both. An
  // alias that already named something is redirected.
  if (found != names_.end()) names_[std::string(alias)] = found->second;
}

void MemoryFileSystem::MakeDirectory(std::string_view name) {
  const Lock lock(mutex_);
  auto node = std::make_shared<Node>();
  node->directory = true;
  // Replaces whatever the name stood for; a handle open on the old node keeps that node alive.
  names_[std::string(name)] = std::move(node);
}

void MemoryFileSystem::SetReadOnly(std::string_view name) {
  const Lock lock(mutex_);
  if (Node* node = Find(name)) node->read_only = true;
}

bool MemoryFileSystem::Exists(std::string_view name) const {
  const Lock lock(mutex_);
  return Find(name) != nullptr;
}

std::string MemoryFileSystem::Contents(std::string_view name) const {
  const Lock lock(mutex_);
  const Node* node = Find(name);
  return node != nullptr ? node->bytes : std::string();
}

std::size_t MemoryFileSystem::open_handles() const {
  const Lock lock(mutex_);
  // Closed slots stay in the table for reuse, so its size alone would count too many.
  return static_cast<std::size_t>(std::count_if(handles_.begin(), handles_.end(),
                                                [](const Opened& h) { return h.node != nullptr; }));
}

void MemoryFileSystem::Fail(Call call, std::uint16_t code, std::size_t skip, std::int32_t system) {
  const Lock lock(mutex_);
  // Arming again replaces the earlier fault of this kind and restarts its count, so `skip` counts
  // from here.
  faults_[static_cast<int>(call)] = {true, code, skip, 0, system};
}

FileStatus MemoryFileSystem::Injected(Call call) {
  Fault& fault = faults_[static_cast<int>(call)];
  // Calls are counted only while the fault is armed. With skip 2, the counts 0 and 1 pass, and the
  // third call, at 2, fails, as do those after it.
  if (!fault.armed || fault.calls++ < fault.skip) return {};
  return {fault.code, fault.system};
}

// Must run before the caller takes the lock: the peer may call this same file system, and the
// mutex is not recursive.
void MemoryFileSystem::LetPeerIn() {
  // The calls a peer makes, of this or any other file system in memory, let no peer in, on
  // whichever thread it runs.
  thread_local bool in_peer = false;
  if (!peer_ || in_peer) return;
  in_peer = true;
  peer_();
  in_peer = false;
}

// For "a/b/c" the parent looked up is "a/b"; a parent that is a plain file counts as no directory.
// A name without a slash, or with only a leading one, needs no parent. The caller holds the lock.
std::uint16_t MemoryFileSystem::MissingCode(std::string_view name) const {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string_view::npos || slash == 0) return kFileNotFound;
  const Node* parent = Find(name.substr(0, slash));
  return parent != nullptr && parent->directory ? kFileNotFound : kPathNotFound;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(std::string_view name) const {
  const auto found = names_.find(name);
  return found != names_.end() ? found->second.get() : nullptr;
}

// The pointer leads into the handle table, which Open may reallocate, so use it only under the
// lock it was got under.
const MemoryFileSystem::Opened* MemoryFileSystem::Find(FileHandle handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) return nullptr;
  const Opened& opened = handles_[static_cast<std::size_t>(handle)];
  return opened.node != nullptr ? &opened : nullptr;
}

// Compares nodes, not names, so a file opened under one link is held under the others too.
bool MemoryFileSystem::Held(const Node* node) const {
  return std::any_of(handles_.begin(), handles_.end(),
                     [node](const Opened& h) { return h.node.get() == node; });
}

FileHandle MemoryFileSystem::Open(const std::shared_ptr<Node>& node, bool writable) {
  auto free_slot = std::find_if(handles_.begin(), handles_.end(),
                                [](const Opened& h) { return h.node == nullptr; });
  // The lowest free slot is reused: with 0 and 2 open, the next handle is 1. insert returns a
  // fresh iterator, needed because growth invalidates the old one.
  if (free_slot == handles_.end()) free_slot = handles_.insert(handles_.end(), Opened{});
  *free_slot = {node, writable};
  return static_cast<FileHandle>(free_slot - handles_.begin());
}

FileStatus MemoryFileSystem::OpenExisting(std::string_view name, FileHandle& handle) {
  LetPeerIn();
  const Lock lock(mutex_);
  // Set before the first return, so a refused open leaves no stale handle with the caller.
  handle = kNoFile;
  if (const FileStatus status = Injected(Call::kOpen); status != 0) return status;
  const auto found = names_.find(name);
  if (found == names_.end()) return MissingCode(name);
  const std::shared_ptr<Node>& node = found->second;
  if (node->directory) return {kAccessDenied, 0, FailureCause::kNotAFile};
  if (Held(node.get())) return {kFileAlreadyLocked, 0, FailureCause::kHeldByThisRun};
  handle = Open(node, /*writable=*/false);
  return {};
}

FileStatus MemoryFileSystem::CreateOrOpen(std::string_view name, FileHandle& handle) {
  LetPeerIn();
  const Lock lock(mutex_);
  handle = kNoFile;
  if (const FileStatus status = Injected(Call::kCreate); status != 0) return status;
  auto found = names_.find(name);
  if (found == names_.end()) {
    // File-not-found here means that the directory part is in order and only the file is lacking,
    // which is the one case where it can be made.
    if (const std::uint16_t missing = MissingCode(name); missing != kFileNotFound) return missing;
    found = names_.emplace(std::string(name), std::make_shared<Node>()).first;
  }
  Node* node = found->second.get();
  // A node just made passes these checks. An existing file keeps its bytes when opened; clearing
  // them is left to Empty.
  if (node->directory || node->read_only) return kAccessDenied;
  if (Held(node)) return {kFileAlreadyLocked, 0, FailureCause::kHeldByThisRun};
  handle = Open(found->second, /*writable=*/true);
  return {};
}

FileStatus MemoryFileSystem::Empty(FileHandle handle) {
  LetPeerIn();
  const Lock lock(mutex_);
  const Opened* opened = Find(handle);
  if (opened == nullptr || !opened->writable) return kAccessDenied;
  if (const FileStatus status = Injected(Call::kEmpty); status != 0) return status;
  opened->node->bytes.clear();
  return {};
}

FileStatus MemoryFileSystem::ReadAt(FileHandle handle, std::int64_t offset, char* data,
                                    std::size_t size, std::size_t& done) {
  LetPeerIn();
  const Lock lock(mutex_);
  done = 0;
  const Opened* opened = Find(handle);
  if (opened == nullptr || offset < 0) return kAccessDenied;
  if (const FileStatus status = Injected(Call::kRead); status != 0) return status;
  const Node* node = opened->node.get();
  const auto start = static_cast<std::size_t>(offset);
  // Reading at or past the end succeeds with `done` at 0.
  if (start >= node->bytes.size()) return {};
  // With 10 bytes held, a read of 8 at offset 7 gives 3.
  done = std::min(size, node->bytes.size() - start);
  if (done != 0) std::memcpy(data, node->bytes.data() + start, done);
  return {};
}

FileStatus MemoryFileSystem::WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                                     std::size_t size) {
  LetPeerIn();
  const Lock lock(mutex_);
  const Opened* opened = Find(handle);
  if (opened == nullptr || !opened->writable || offset < 0) return kAccessDenied;
  if (const FileStatus status = Injected(Call::kWrite); status != 0) return status;
  Node* node = opened->node.get();
  const auto start = static_cast<std::size_t>(offset);
  // A write past the end fills the gap with zero bytes: 2 bytes at offset 10 of a 4-byte file make
  // it 12 long, with 4 to 9 zero. A write inside the file never shortens it.
  if (node->bytes.size() < start + size) node->bytes.resize(start + size, '\0');
  if (size != 0) std::memcpy(node->bytes.data() + start, data, size);
  return {};
}

FileStatus MemoryFileSystem::SizeOf(FileHandle handle, std::int64_t& size) {
  LetPeerIn();
  const Lock lock(mutex_);
  size = 0;
  const Opened* opened = Find(handle);
  if (opened == nullptr) return kAccessDenied;
  if (const FileStatus status = Injected(Call::kSize); status != 0) return status;
  size = static_cast<std::int64_t>(opened->node->bytes.size());
  return {};
}

FileStatus MemoryFileSystem::Close(FileHandle handle) {
  LetPeerIn();
  const Lock lock(mutex_);
  if (Find(handle) == nullptr) return kAccessDenied;
  // Comes before the fault is asked for, so that even a close that reports failure frees the slot
  // and drops its hold on the node.
  handles_[static_cast<std::size_t>(handle)] = {};
  return Injected(Call::kClose);
}

bool MemoryFileSystem::Identify(std::string_view name, FileIdentity& identity, std::int64_t& size) {
  const Lock lock(mutex_);
  const Node* node = Find(name);
  if (node == nullptr || node->directory) return false;
  // The node's address serves as the identity, so all links to a file compare equal.
  identity = {0, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node))};
  size = static_cast<std::int64_t>(node->bytes.size());
  return true;
}

}  // namespace brevor
