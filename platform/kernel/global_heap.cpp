#include "kernel/global_heap.h"

#include <cstdlib>
#include <cstring>

#include "kernel/handles.h"
#include "kernel/last_error.h"

namespace tw::kernel {

namespace {

struct MovableBlock : HandleObject {
  GlobalHeap::Block block;
};

// No block is larger than the address space of the 32-bit process the
// program was made for; asking for more fails as Win32 does there.
constexpr size_t kMaxBlock = 0x7FFFFFFF;

// Zero bytes still give a fixed block a unique address, as Win32 does.
std::unique_ptr<std::byte[], GlobalHeap::Block::Free> obtain(size_t bytes, bool zero) {
  if (bytes > kMaxBlock) return nullptr;
  size_t n = bytes ? bytes : 1;
  void* p = zero ? std::calloc(n, 1) : std::malloc(n);
  return std::unique_ptr<std::byte[], GlobalHeap::Block::Free>(static_cast<std::byte*>(p));
}

}  // namespace

void GlobalHeap::Block::Free::operator()(std::byte* p) const { std::free(p); }

GlobalHeap::Block* GlobalHeap::find(HGLOBAL h) const {
  if (!h) return nullptr;
  if (auto* m = handles().get<MovableBlock>(h, HandleKind::GlobalMemory)) return &m->block;
  auto it = fixed_.find(h);
  return it == fixed_.end() ? nullptr : const_cast<Block*>(&it->second);
}

HGLOBAL GlobalHeap::allocate(UINT flags, size_t bytes) {
  bool zero = flags & GMEM_ZEROINIT;
  if (!(flags & GMEM_MOVEABLE)) {
    auto data = obtain(bytes, zero);
    if (!data) return fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL{});
    void* key = data.get();
    fixed_.emplace(key, Block{std::move(data), bytes, 0, false});
    return key;
  }
  auto obj = std::make_unique<MovableBlock>();
  obj->block.movable = true;
  obj->block.size = bytes;
  if (bytes) {
    obj->block.data = obtain(bytes, zero);
    if (!obj->block.data) return fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL{});
  }
  const void* memory = obj->block.data.get();
  HGLOBAL h = handles().insert(HandleKind::GlobalMemory, std::move(obj));
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL{});
  if (memory) movableByMemory_[memory] = h;
  return h;
}

HGLOBAL GlobalHeap::reallocate(HGLOBAL h, size_t bytes, UINT flags) {
  Block* b = find(h);
  if (!b) return fail(ERROR_INVALID_HANDLE, HGLOBAL{});
  if (flags & GMEM_MODIFY) return h;  // only attributes change; we keep none
  // A fixed block may move only when the caller allows it; a locked movable
  // block stays where its lockers see it.
  bool mayMove = b->movable ? b->locks == 0 || (flags & GMEM_MOVEABLE) : (flags & GMEM_MOVEABLE);
  if (bytes > b->size && !mayMove) return fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL{});
  if (bytes <= b->size && b->data) {
    b->size = bytes;  // shrinking keeps the memory where it is
    return h;
  }
  auto data = obtain(bytes, false);
  if (!data) return fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL{});
  if (b->data) std::memcpy(data.get(), b->data.get(), b->size);
  if (flags & GMEM_ZEROINIT) std::memset(data.get() + b->size, 0, bytes - b->size);
  if (!b->movable) {
    Block moved{std::move(data), bytes, 0, false};
    void* key = moved.data.get();
    fixed_.erase(h);
    fixed_.emplace(key, std::move(moved));
    return key;
  }
  if (b->data) movableByMemory_.erase(b->data.get());
  b->data = std::move(data);
  b->size = bytes;
  movableByMemory_[b->data.get()] = h;
  return h;
}

void* GlobalHeap::lock(HGLOBAL h) {
  Block* b = find(h);
  if (!b) return fail(ERROR_INVALID_HANDLE, static_cast<void*>(nullptr));
  if (!b->movable) return b->data.get();
  if (!b->data) return fail(ERROR_DISCARDED, static_cast<void*>(nullptr));
  if (b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->data.get();
}

BOOL GlobalHeap::unlock(HGLOBAL h) {
  Block* b = find(h);
  if (!b) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!b->movable) return TRUE;
  if (b->locks == 0) return fail(ERROR_NOT_LOCKED, FALSE);
  if (--b->locks > 0) return TRUE;
  return fail(NO_ERROR, FALSE);
}

HGLOBAL GlobalHeap::release(HGLOBAL h) {
  Block* b = find(h);
  if (!b) return fail(ERROR_INVALID_HANDLE, h);
  // Win32 frees a locked block too.
  if (!b->movable) {
    fixed_.erase(h);
    return nullptr;
  }
  if (b->data) movableByMemory_.erase(b->data.get());
  handles().erase(h);
  return nullptr;
}

size_t GlobalHeap::size(HGLOBAL h) {
  Block* b = find(h);
  if (!b) return fail(ERROR_INVALID_HANDLE, size_t{0});
  return b->data ? b->size : 0;
}

UINT GlobalHeap::flags(HGLOBAL h) {
  Block* b = find(h);
  if (!b) return fail(ERROR_INVALID_HANDLE, UINT{GMEM_INVALID_HANDLE});
  return b->locks | (b->movable && !b->data ? GMEM_DISCARDED : 0);
}

HGLOBAL GlobalHeap::handleOf(const void* memory) {
  if (fixed_.count(memory)) return const_cast<void*>(memory);
  auto it = movableByMemory_.find(memory);
  if (it != movableByMemory_.end()) return it->second;
  return fail(ERROR_INVALID_HANDLE, HGLOBAL{});
}

bool GlobalHeap::block(HGLOBAL h, void** data, size_t* size) const {
  Block* b = find(h);
  if (!b) return false;
  if (data) *data = b->data.get();
  if (size) *size = b->data ? b->size : 0;
  return true;
}

size_t GlobalHeap::liveBlocks() const {
  return fixed_.size() + handles().liveCount(HandleKind::GlobalMemory);
}

}  // namespace tw::kernel
