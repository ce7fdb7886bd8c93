/*
 * Keeps files as nodes in memory, reached through two tables: names_ maps names to shared nodes,
 * and handles_ holds the open ones, a handle being an index into it. Names that share a node are
 * one file, and an open handle keeps its node alive even when the name is given to another. Find,
 * Held, MissingCode and Injected take no lock and rely on the caller holding mutex_, which the
 * other methods take first. Faults armed with Fail reach the file services through Injected.
 */
#include "os/memory_file_system.h"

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
  // The node is refilled, not replaced, so linked names and open handles see the new bytes.
  node->bytes.assign(bytes);
}

void MemoryFileSystem::Append(std::string_view name, std::string_view bytes) {
  const Lock lock(mutex_);
  if (Node* node = Find(name)) node->bytes.append(bytes);
}

void MemoryFileSystem::Link(std::string_view alias, std::string_view name) {
  const Lock lock(mutex_);
  const auto found = names_.find(name);
  // Both names now share one node, so opening the file under one makes Held refuse the other.
  if (found != names_.end()) names_[std::string(alias)] = found->second;
}

void MemoryFileSystem::MakeDirectory(std::string_view name) {
  const Lock lock(mutex_);
  auto node = std::make_shared<Node>();
  node->directory = true;
  names_[std::string(name)] = std::move(node);
}

void MemoryFileSystem::SetReadOnly(std::string_view name) {
  const Lock lock(mutex_);
  // Handles already open keep the writable flag they were given at opening.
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
  return static_cast<std::size_t>(std::count_if(handles_.begin(), handles_.end(),
                                                [](const Opened& h) { return h.node != nullptr; }));
}

void MemoryFileSystem::Fail(Call call, std::uint16_t code, std::size_t skip) {
  const Lock lock(mutex_);
  // Arming again restarts the count. With skip 2, the first two calls pass and the third and later
  // ones return the code, since nothing here disarms the fault.
  faults_[static_cast<int>(call)] = {true, code, skip, 0};
}

std::uint16_t MemoryFileSystem::Injected(Call call) {
  Fault& fault = faults_[static_cast<int>(call)];
  if (!fault.armed) return 0;
  return fault.calls++ < fault.skip ? 0 : fault.code;
}

std::uint16_t MemoryFileSystem::MissingCode(std::string_view name) const {
  const std::size_t slash = name.find_last_of('/');
  // A name without a slash, or with its only slash in front, has no parent to look up. For "d/a",
  // the answer is 2 when "d" is a directory and 3 otherwise.
  if (slash == std::string_view::npos || slash == 0) return kFileNotFound;
  const Node* parent = Find(name.substr(0, slash));
  return parent != nullptr && parent->directory ? kFileNotFound : kPathNotFound;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(std::string_view name) const {
  const auto found = names_.find(name);
  return found != names_.end() ? found->second.get() : nullptr;
}

const MemoryFileSystem::Opened* MemoryFileSystem::Find(FileHandle handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) return nullptr;
  const Opened& opened = handles_[static_cast<std::size_t>(handle)];
  // A closed slot stays in the table with a null node, so a stale handle is rejected until the
  // slot is reused.
  return opened.node != nullptr ? &opened : nullptr;
}

bool MemoryFileSystem::Held(const Node* node) const {
  return std::any_of(handles_.begin(), handles_.end(),
                     [node](const Opened& h) { return h.node.get() == node; });
}

std::uint16_t MemoryFileSystem::OpenExisting(std::string_view name, FileUse use,
                                             OpenedFile& opened) {
  const Lock lock(mutex_);
  opened = {};
  // Counted before the lookup, so attempts on missing names use up the skip count too.
  if (const std::uint16_t code = Injected(Call::kOpen)) return code;
  const auto found = names_.find(name);
  if (found == names_.end()) return MissingCode(name);
  const std::shared_ptr<Node>& node = found->second;
  if (node->directory || (node->read_only && use == FileUse::kWrite)) return kAccessDenied;
  // Compares nodes, not names; a file can be open through one handle at a time, even for reading.
  if (Held(node.get())) return kFileAlreadyLocked;
  // The lowest free slot is reused, which keeps the other handles' indexes unchanged.
  auto free_slot = std::find_if(handles_.begin(), handles_.end(),
                                [](const Opened& h) { return h.node == nullptr; });
  if (free_slot == handles_.end()) free_slot = handles_.insert(handles_.end(), Opened{});
  *free_slot = {node, !node->read_only};
  opened = {static_cast<FileHandle>(free_slot - handles_.begin()), !node->read_only};
  return 0;
}

std::uint16_t MemoryFileSystem::CreateOrTruncate(std::string_view name) {
  const Lock lock(mutex_);
  // Whatever code was armed, the caller gets 5, this call's one failure code.
  if (Injected(Call::kCreate) != 0) return kAccessDenied;
  Node* node = Find(name);
  if (node == nullptr) {
    if (MissingCode(name) != kFileNotFound) return kAccessDenied;
    names_.emplace(std::string(name), std::make_shared<Node>());
    return 0;
  }
  if (node->directory || node->read_only || Held(node)) return kAccessDenied;
  node->bytes.clear();
  return 0;
}

std::uint16_t MemoryFileSystem::ReadAt(FileHandle handle, std::int64_t offset, char* data,
                                       std::size_t size, std::size_t& done) {
  const Lock lock(mutex_);
  done = 0;
  const Opened* opened = Find(handle);
  if (opened == nullptr || offset < 0) return kAccessDenied;
  if (const std::uint16_t code = Injected(Call::kRead)) return code;
  const Node* node = opened->node.get();
  const auto start = static_cast<std::size_t>(offset);
  // Reading at or past the end succeeds with done at 0. Of 10 bytes, a read of 4 at offset 8 gives
  // done = 2.
  if (start >= node->bytes.size()) return 0;
  done = std::min(size, node->bytes.size() - start);
  if (done != 0) std::memcpy(data, node->bytes.data() + start, done);
  return 0;
}

std::uint16_t MemoryFileSystem::WriteAt(FileHandle handle, std::int64_t offset, const char* data,
                                        std::size_t size) {
  const Lock lock(mutex_);
  const Opened* opened = Find(handle);
  if (opened == nullptr || !opened->writable || offset < 0) return kAccessDenied;
  // Checked before the node is touched, so an injected failure leaves the contents as they were.
  if (const std::uint16_t code = Injected(Call::kWrite)) return code;
  Node* node = opened->node.get();
  const auto start = static_cast<std::size_t>(offset);
  // A gap is filled with zero bytes: writing 4 bytes at offset 12 of a 10-byte file makes it 16
  // long, with bytes 10 and 11 zero.
  if (node->bytes.size() < start + size) node->bytes.resize(start + size, '\0');
  if (size != 0) std::memcpy(node->bytes.data() + start, data, size);
  return 0;
}

std::uint16_t MemoryFileSystem::SizeOf(FileHandle handle, std::int64_t& size) {
  const Lock lock(mutex_);
  size = 0;
  const Opened* opened = Find(handle);
  if (opened == nullptr) return kAccessDenied;
  if (const std::uint16_t code = Injected(Call::kSize)) return code;
  size = static_cast<std::int64_t>(opened->node->bytes.size());
  return 0;
}

std::uint16_t MemoryFileSystem::Close(FileHandle handle) {
  const Lock lock(mutex_);
  if (Find(handle) == nullptr) return kAccessDenied;
  // Emptied before the fault is looked up, so the file is released even when Close reports a
  // failure.
  handles_[static_cast<std::size_t>(handle)] = {};
  return Injected(Call::kClose);
}

}  // namespace brevor
