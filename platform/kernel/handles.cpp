#include "kernel/handles.h"

namespace tw {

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
    if (entries_.size() >= kIndexMask) return nullptr;  // index + 1 must fit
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

HandleKind HandleTable::kindOf(const void* handle) const {
  const Entry* e = find(handle);
  return e ? e->kind : HandleKind::None;
}

bool HandleTable::isPermanent(const void* handle) const {
  const Entry* e = find(handle);
  return e && e->permanent;
}

std::unique_ptr<HandleObject> HandleTable::release(const void* handle) {
  const Entry* found = find(handle);
  if (!found || found->permanent) return nullptr;
  auto index = static_cast<uint32_t>(found - entries_.data());
  Entry& e = entries_[index];
  std::unique_ptr<HandleObject> object = std::move(e.object);
  --live_[static_cast<size_t>(e.kind)];
  e.kind = HandleKind::None;
  e.generation = static_cast<uint16_t>(e.generation + 1);
  if (e.generation == 0) e.generation = 1;
  free_.push_back(index);
  return object;
}

bool HandleTable::erase(const void* handle) {
  // The entry is free before the object goes: its destructor may use the
  // table.
  std::unique_ptr<HandleObject> dying = release(handle);
  return dying != nullptr;
}

size_t HandleTable::liveCount(HandleKind kind) const { return live_[static_cast<size_t>(kind)]; }

size_t HandleTable::createdCount(HandleKind kind) const {
  return live_[static_cast<size_t>(kind)] - permanent_[static_cast<size_t>(kind)];
}

}  // namespace tw
