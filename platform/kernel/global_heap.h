// Global memory as Win32 hands it out. A fixed block's handle is its memory
// pointer, which programs use directly; a movable block's handle is an entry
// of the handle table (never a valid pointer) that GlobalLock turns into the
// memory, counting locks. Every handle is checked: a freed or unknown one
// fails with ERROR_INVALID_HANDLE and never touches memory.
//
// The entry points in global_memory.cpp forward here and set the last error.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "win/kernel.h"

namespace tw::kernel {

class GlobalHeap {
 public:
  HGLOBAL allocate(UINT flags, size_t bytes);
  HGLOBAL reallocate(HGLOBAL h, size_t bytes, UINT flags);
  void* lock(HGLOBAL h);
  BOOL unlock(HGLOBAL h);
  HGLOBAL release(HGLOBAL h);  // GlobalFree: null on success, h on failure
  size_t size(HGLOBAL h);
  UINT flags(HGLOBAL h);
  HGLOBAL handleOf(const void* memory);

  // The memory and size of a live block without locking it (the clipboard
  // reads blocks it owns). False for a dead or unknown handle.
  bool block(HGLOBAL h, void** data, size_t* size) const;
  size_t liveBlocks() const;

  struct Block {
    struct Free {
      void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte[], Free> data;  // null for a zero-sized movable block
    size_t size = 0;
    unsigned locks = 0;
    bool movable = false;
  };

 private:
  Block* find(HGLOBAL h) const;

  std::unordered_map<const void*, Block> fixed_;       // by memory pointer
  std::unordered_map<const void*, HGLOBAL> movableByMemory_;
};

}  // namespace tw::kernel
