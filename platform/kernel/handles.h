// The layer's handle table. Every Win32 handle the layer gives out (windows,
// device contexts, GDI objects, icons, menus, accelerator tables, files,
// modules) names one entry of this table. An entry knows its kind and whether
// it is alive, so a stale or wrong-kind handle is refused instead of touching
// freed memory, and the table counts live objects by kind for the tests.
//
// The table is used from the program's thread; tests read the counts only
// while that thread is idle (the scenario driver's handshake orders them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tw {

enum class HandleKind : uint8_t {
  None = 0,
  Window,
  DeviceContext,
  Bitmap,
  Brush,
  Pen,
  Font,
  Region,
  Icon,  // icons and cursors alike, as in Win32
  Menu,
  Accelerators,
  File,
  Module,
  GlobalMemory,  // movable global memory blocks (fixed ones are their own pointer)
  FindSearch,    // FindFirstFileA searches
  Count
};

const char* handleKindName(HandleKind kind);

// Base of everything a handle can name.
class HandleObject {
 public:
  virtual ~HandleObject() = default;
};

class HandleTable {
 public:
  // Stores obj and returns its handle, never null. A permanent entry (a stock
  // object, a shared icon) cannot be erased.
  void* insert(HandleKind kind, std::unique_ptr<HandleObject> obj, bool permanent = false);

  // The object a live handle of that kind names, or null. Inline: drawing
  // calls look up several handles each.
  HandleObject* lookup(const void* handle, HandleKind kind) const {
    const Entry* e = find(handle);
    return e && e->kind == kind ? e->object.get() : nullptr;
  }
  template <class T>
  T* get(const void* handle, HandleKind kind) const {
    return static_cast<T*>(lookup(handle, kind));
  }

  // The kind of a live handle, or None.
  HandleKind kindOf(const void* handle) const;
  bool isPermanent(const void* handle) const;

  // Destroys the object; false for a dead, unknown or permanent handle.
  bool erase(const void* handle);
  // Ends the handle as erase does but gives the object to the caller, who
  // may keep it for reuse; null for a dead, unknown or permanent handle.
  std::unique_ptr<HandleObject> release(const void* handle);

  // What one look-up tells of a live handle: its object and kind, and
  // whether it is permanent (kind None: not a live handle).
  struct Found {
    HandleObject* object = nullptr;
    HandleKind kind = HandleKind::None;
    bool permanent = false;
  };
  Found inspect(const void* handle) const {
    const Entry* e = find(handle);
    return e ? Found{e->object.get(), e->kind, e->permanent} : Found{};
  }

  // Live entries of one kind, permanent ones included.
  size_t liveCount(HandleKind kind) const;
  // Live entries of one kind that can be erased: what a program created.
  size_t createdCount(HandleKind kind) const;

 private:
  struct Entry {
    std::unique_ptr<HandleObject> object;
    HandleKind kind = HandleKind::None;
    bool permanent = false;
    uint16_t generation = 1;
  };
  // A handle is (generation << 16) | (index + 1): never null, never a
  // valid pointer of the host, and a reused slot gives a different value.
  static constexpr uintptr_t kIndexBits = 16;
  static constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;
  static uintptr_t encode(uint32_t index, uint16_t generation) {
    return (uintptr_t{generation} << kIndexBits) | (index + 1);
  }
  const Entry* find(const void* handle) const {
    const auto v = reinterpret_cast<uintptr_t>(handle);
    const uintptr_t low = v & kIndexMask;
    if (low == 0) return nullptr;
    const auto index = static_cast<uint32_t>(low - 1);
    if (index >= entries_.size()) return nullptr;
    const Entry& e = entries_[index];
    if (e.kind == HandleKind::None || encode(index, e.generation) != v) return nullptr;
    return &e;
  }

  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  size_t live_[static_cast<size_t>(HandleKind::Count)] = {};
  size_t permanent_[static_cast<size_t>(HandleKind::Count)] = {};
};

// The one table of the process. Inline, as nearly every API call asks it.
inline HandleTable& handles() {
  static HandleTable table;
  return table;
}

}  // namespace tw
