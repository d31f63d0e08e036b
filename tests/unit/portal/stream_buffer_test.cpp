// Buffers of a screen stream are read only where the producer's chunk and
// memory say the pixels are.
#include <gtest/gtest.h>
#include <spa/buffer/meta.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "display/screen/portal/stream_buffer.h"

using namespace tw::display::screen::portal;

namespace {

// A 2x2 BGRx buffer, rows 12 bytes apart, as a producer hands it over.
struct Buffer {
  std::vector<uint8_t> memory = std::vector<uint8_t>(64, 0);
  spa_chunk chunk{0, 24, 12, 0};  // offset, size, stride, flags
  spa_data data{};
  spa_meta_header header{};
  spa_meta meta{};
  spa_buffer buffer{};

  Buffer() {
    const uint8_t px[4][3] = {{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}, {0x90, 0x80, 0x70},
                              {0xC0, 0xB0, 0xA0}};  // B, G, R
    for (int i = 0; i < 4; ++i) std::memcpy(&memory[(i / 2) * 12 + (i % 2) * 4], px[i], 3);
    data.type = SPA_DATA_MemFd;
    data.maxsize = static_cast<uint32_t>(memory.size());
    data.data = memory.data();
    data.chunk = &chunk;
    meta.type = SPA_META_Header;
    meta.size = sizeof header;
    meta.data = &header;
    buffer.n_metas = 1;
    buffer.metas = &meta;
    buffer.n_datas = 1;
    buffer.datas = &data;
  }
};

}  // namespace

TEST(StreamBuffer, ReadsThePixelsTheChunkNames) {
  Buffer b;
  std::vector<uint32_t> out;
  ASSERT_TRUE(readStreamBuffer(&b.buffer, 2, 2, PixelLayout::BGRx, out));
  EXPECT_EQ(out, (std::vector<uint32_t>{0x102030, 0x405060, 0x708090, 0xA0B0C0}));

  // A chunk further into the memory, rows packed (stride 0).
  Buffer moved;
  std::memmove(&moved.memory[24], &moved.memory[12], 4 * 2);  // the second row first
  std::memmove(&moved.memory[16], &moved.memory[0], 4 * 2);
  moved.chunk = {16, 16, 0, 0};
  ASSERT_TRUE(readStreamBuffer(&moved.buffer, 2, 2, PixelLayout::BGRx, out));
  EXPECT_EQ(out, (std::vector<uint32_t>{0x102030, 0x405060, 0x708090, 0xA0B0C0}));
}

TEST(StreamBuffer, RefusesBuffersThatDoNotHoldAFrame) {
  struct Case {
    const char* name;
    void (*spoil)(Buffer&);
  } cases[] = {
      {"a corrupted buffer", [](Buffer& b) { b.header.flags = SPA_META_HEADER_FLAG_CORRUPTED; }},
      {"a corrupted chunk", [](Buffer& b) { b.chunk.flags = SPA_CHUNK_FLAG_CORRUPTED; }},
      {"an empty chunk", [](Buffer& b) { b.chunk.size = 0; }},
      {"a chunk past the memory", [](Buffer& b) { b.chunk.offset = 60; }},
      {"a chunk larger than the memory", [](Buffer& b) { b.chunk.size = 65; }},
      {"an offset beyond the memory", [](Buffer& b) { b.chunk.offset = 0xFFFFFFF0u; }},
      {"a chunk too small for the rows", [](Buffer& b) { b.chunk.size = 19; }},
      {"a stride shorter than a row", [](Buffer& b) { b.chunk.stride = 4; }},
      {"a bottom-up stride", [](Buffer& b) { b.chunk.stride = -12; }},
      {"a DMA-BUF we did not map", [](Buffer& b) { b.data.type = SPA_DATA_DmaBuf; }},
      {"no memory", [](Buffer& b) { b.data.data = nullptr; }},
      {"no chunk", [](Buffer& b) { b.data.chunk = nullptr; }},
      {"no data planes", [](Buffer& b) { b.buffer.n_datas = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer b;
    c.spoil(b);
    std::vector<uint32_t> out;
    EXPECT_FALSE(readStreamBuffer(&b.buffer, 2, 2, PixelLayout::BGRx, out));
  }
  Buffer b;
  std::vector<uint32_t> out;
  EXPECT_FALSE(readStreamBuffer(&b.buffer, 20000, 2, PixelLayout::BGRx, out)) << "beyond the limits";
  EXPECT_FALSE(readStreamBuffer(nullptr, 2, 2, PixelLayout::BGRx, out));
}

TEST(StreamBuffer, AChunkChangedWhileItIsReadIsReadAsItWasChecked) {
  // The producer may rewrite the chunk in shared memory between our check
  // of its offset and our use of it: a far offset must never be used.
  Buffer b;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    while (!done.load(std::memory_order_relaxed)) {
      __atomic_store_n(&b.chunk.offset, 0x7FFFFF00u, __ATOMIC_RELAXED);
      __atomic_store_n(&b.chunk.offset, 0u, __ATOMIC_RELAXED);
    }
  });
  std::vector<uint32_t> out;
  int read = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int i = 0; i < 20'000'000 && (i % 4096 || std::chrono::steady_clock::now() < end); ++i)
    if (readStreamBuffer(&b.buffer, 2, 2, PixelLayout::BGRx, out)) {
      ++read;
      ASSERT_EQ(out[0], 0x102030u);
    }
  done = true;
  producer.join();
  EXPECT_GT(read, 0);
}
