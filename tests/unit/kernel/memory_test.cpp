#include <gtest/gtest.h>

#include <cstring>

#include "kernel/global_memory.h"
#include "winapi.h"

namespace {

using tw::kernel::liveGlobalBlocks;

TEST(GlobalMemory, FixedBlockIsItsOwnPointer) {
  size_t before = liveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  auto* bytes = static_cast<unsigned char*>(h);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memset(bytes, 0xAB, 16);  // the program writes through the handle directly
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(liveGlobalBlocks(), before + 1);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(liveGlobalBlocks(), before);
  // Freed: refused, never touched.
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GlobalMemory, MovableBlockCountsLocks) {
  size_t before = liveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  ASSERT_NE(h, nullptr);
  char* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);
  EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0\0\0\0", 8), 0);
  std::memcpy(p, "#EFCDAB", 8);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);

  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  SetLastError(1234);
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked: zero, and no error
  EXPECT_EQ(GetLastError(), NO_ERROR);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

  void* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(tw::kernel::globalBlock(h, &data, &size));
  EXPECT_EQ(size, 8u);
  EXPECT_STREQ(static_cast<char*>(data), "#EFCDAB");

  // Grown in place of the handle, contents kept, the rest zeroed.
  EXPECT_EQ(GlobalReAlloc(h, 12, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 12u);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_STREQ(p, "#EFCDAB");
  EXPECT_EQ(std::memcmp(p + 8, "\0\0\0\0", 4), 0);

  EXPECT_EQ(GlobalFree(h), nullptr);  // frees a locked block too, as Win32 does
  EXPECT_EQ(liveGlobalBlocks(), before);
  EXPECT_FALSE(tw::kernel::globalBlock(h, &data, &size));
}

TEST(GlobalMemory, StaleAndUnknownHandlesAreRefused) {
  HGLOBAL stale = GlobalAlloc(GHND, 4);
  GlobalFree(stale);
  HGLOBAL reused = GlobalAlloc(GHND, 4);  // may take the same slot
  int local = 0;
  for (HGLOBAL bad : {stale, HGLOBAL(&local), HGLOBAL{}}) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalFlags(bad), UINT{GMEM_INVALID_HANDLE});
    EXPECT_FALSE(GlobalUnlock(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_NE(GlobalLock(reused), nullptr);
  GlobalFree(reused);
}

// No block larger than a 32-bit process could hold: the call fails as out
// of memory and a block that was to grow keeps its size and bytes.
TEST(GlobalMemory, BlocksBeyondThe32BitAddressSpaceAreRefused) {
  const SIZE_T huge[] = {SIZE_T{0x80000000u}, SIZE_T{0xFFFFFFFFu}, ~SIZE_T{0}};
  for (SIZE_T bytes : huge) {
    for (UINT flags : {UINT{GPTR}, UINT{GHND}}) {
      SetLastError(0);
      EXPECT_EQ(GlobalAlloc(flags, bytes), nullptr) << bytes;
      EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    }
  }
  HGLOBAL h = GlobalAlloc(GHND, 4);
  std::memcpy(GlobalLock(h), "keep", 4);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, ~SIZE_T{0}, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalSize(h), 4u);
  EXPECT_EQ(std::memcmp(GlobalLock(h), "keep", 4), 0);
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace
