#include "kernel/global_memory.h"

#include "kernel/kernel_context.h"

namespace tw::kernel {

size_t liveGlobalBlocks() { return context().heap.liveBlocks(); }

bool globalBlock(HGLOBAL h, void** data, size_t* size) {
  return context().heap.block(h, data, size);
}

}  // namespace tw::kernel

using tw::kernel::context;

TW_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return context().heap.allocate(uFlags, dwBytes);
}
TW_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  return context().heap.reallocate(hMem, dwBytes, uFlags);
}
TW_API LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return context().heap.lock(hMem); }
TW_API BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return context().heap.unlock(hMem); }
TW_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return context().heap.release(hMem); }
TW_API SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return context().heap.size(hMem); }
TW_API UINT WINAPI GlobalFlags(HGLOBAL hMem) { return context().heap.flags(hMem); }
TW_API HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) { return context().heap.handleOf(pMem); }
