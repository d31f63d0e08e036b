#include "kernel/handles.h"

namespace tw {

namespace {
// A handle is (generation << 16) | (index + 1): never null, never a valid
// pointer of the host, and a reused slot gives a different value.
constexpr uintptr_t kIndexBits = 16;
constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;
constexpr uint32_t kMaxEntries = kIndexMask;  // index + 1 must fit

uintptr_t encode(uint32_t index, uint16_t generation) {
  return (uintptr_t{generation} << kIndexBits) | (index + 1);
}
}  // namespace

const char* handleKindName(HandleKind kind) {
  switch (kind) {
    case HandleKind::None: return "none";
    case HandleKind::Window: return "window";
    case HandleKind::DeviceContext: return "dc";
    case HandleKind::Bitmap: return "bitmap";
    case HandleKind::Brush: return "brush";
    case HandleKind::Pen: return "pen";
    case HandleKind::Font: return "font";
    case HandleKind::Region: return "region";
    case HandleKind::Icon: return "icon";
    case HandleKind::Menu: return "menu";
    case HandleKind::Accelerators: return "accelerators";
    case HandleKind::File: return "file";
    case HandleKind::Module: return "module";
    case HandleKind::GlobalMemory: return "global memory";
    case HandleKind::FindSearch: return "find search";
    case HandleKind::Count: break;
  }
  return "?";
}

void* HandleTable::insert(HandleKind kind, std::unique_ptr<HandleObject> obj, bool permanent) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    if (entries_.size() >= kMaxEntries) return nullptr;
    index = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[index];
  e.object = std::move(obj);
  e.kind = kind;
  e.permanent = permanent;
  ++live_[static_cast<size_t>(kind)];
  if (permanent) ++permanent_[static_cast<size_t>(kind)];
  return reinterpret_cast<void*>(encode(index, e.generation));
}

const HandleTable::Entry* HandleTable::find(const void* handle) const {
  auto v = reinterpret_cast<uintptr_t>(handle);
  uintptr_t low = v & kIndexMask;
  if (low == 0) return nullptr;
  uint32_t index = static_cast<uint32_t>(low - 1);
  if (index >= entries_.size()) return nullptr;
  const Entry& e = entries_[index];
  if (e.kind == HandleKind::None || encode(index, e.generation) != v) return nullptr;
  return &e;
}

HandleObject* HandleTable::lookup(const void* handle, HandleKind kind) const {
  const Entry* e = find(handle);
  return e && e->kind == kind ? e->object.get() : nullptr;
}

HandleKind HandleTable::kindOf(const void* handle) const {
  const Entry* e = find(handle);
  return e ? e->kind : HandleKind::None;
}

bool HandleTable::isPermanent(const void* handle) const {
  const Entry* e = find(handle);
  return e && e->permanent;
}

bool HandleTable::erase(const void* handle) {
  const Entry* found = find(handle);
  if (!found || found->permanent) return false;
  auto index = static_cast<uint32_t>(found - entries_.data());
  Entry& e = entries_[index];
  // Take the object out first: its destructor may use the table.
  std::unique_ptr<HandleObject> dying = std::move(e.object);
  --live_[static_cast<size_t>(e.kind)];
  e.kind = HandleKind::None;
  e.generation = static_cast<uint16_t>(e.generation + 1);
  if (e.generation == 0) e.generation = 1;
  free_.push_back(index);
  dying.reset();
  return true;
}

size_t HandleTable::liveCount(HandleKind kind) const { return live_[static_cast<size_t>(kind)]; }

size_t HandleTable::createdCount(HandleKind kind) const {
  return live_[static_cast<size_t>(kind)] - permanent_[static_cast<size_t>(kind)];
}

HandleTable& handles() {
  static HandleTable table;
  return table;
}

}  // namespace tw
