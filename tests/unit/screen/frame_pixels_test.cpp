// Capture buffers as compositors fill them, read as the layer's pixels:
// each 32-bit format, a bottom-up buffer, an output scale of 2, a padded
// stride; the limits on what a compositor may announce; and the memory file
// it copies into.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "display/screen/wayland/frame_pixels.h"
#include "display/screen/wayland/shm_buffer.h"

namespace tw::display::screen::wayland {
namespace {

constexpr uint32_t kArgb = 0, kXrgb = 1, kAbgr = 0x34324241, kXbgr = 0x34324258, kRgb565 = 0x36314752;

TEST(FramePixels, FormatsOrientationScaleAndStride) {
  struct Case {
    const char* what;
    uint32_t format;
    bool yInvert;
    int bufW, bufH, stridePixels;
    std::vector<uint32_t> buffer;  // as the compositor wrote it, native order
    int w, h;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"XRGB: the padding byte dropped", kXrgb, false, 2, 1, 2, {0xFF112233, 0x7F445566}, 2, 1,
       {0x112233, 0x445566}},
      {"ARGB: alpha dropped", kArgb, false, 1, 1, 1, {0x80AABBCC}, 1, 1, {0xAABBCC}},
      {"ABGR: red and blue swapped", kAbgr, false, 1, 1, 1, {0xFF332211}, 1, 1, {0x112233}},
      {"XBGR", kXbgr, false, 2, 1, 2, {0x000000FF, 0x00FF0000}, 2, 1, {0xFF0000, 0x0000FF}},
      {"Y inverted: the last row first", kXrgb, true, 1, 3, 1, {1, 2, 3}, 1, 3, {3, 2, 1}},
      {"scale 2: one buffer pixel per logical pixel", kXrgb, false, 4, 2, 4,
       {0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x1, 0x2}, 2, 1, {0xA, 0xC}},
      {"scale 2 and Y inverted", kXrgb, true, 2, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 2, {7, 3}},
      {"a stride wider than the row", kXrgb, false, 1, 2, 3, {0x10, 0xBAD, 0xBAD, 0x20, 0xBAD, 0xBAD}, 1, 2,
       {0x10, 0x20}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(readableFormat(c.format)) << c.what;
    std::vector<uint32_t> out(static_cast<size_t>(c.w) * c.h, 0xDEADBEEF);
    readFrame(reinterpret_cast<const uint8_t*>(c.buffer.data()), c.bufW, c.bufH, c.stridePixels * 4, c.format,
              c.yInvert, c.w, c.h, out.data());
    EXPECT_EQ(out, c.want) << c.what;
  }
  EXPECT_FALSE(readableFormat(kRgb565));
}

TEST(FramePixels, BuffersBeyondTheLimitsAreRefused) {
  struct Case {
    int w, h, stride;
    bool ok;
  };
  const Case cases[] = {
      {60, 60, 240, true},
      {120, 120, 512, true},              // padded rows
      {0, 60, 240, false},                // empty
      {60, -1, 240, false},
      {60, 60, 236, false},               // rows overlap
      {60, 60, 242, false},               // rows not whole pixels
      {kMaxBufferSide + 1, 1, 4 * (kMaxBufferSide + 1), false},
      {kMaxBufferSide, kMaxBufferSide, 4 * kMaxBufferSide, false},  // 1 GiB
      {8192, 8192, 4 * 8192, true},       // 256 MiB, the most
  };
  for (const Case& c : cases)
    EXPECT_EQ(acceptableBuffer(c.w, c.h, c.stride), c.ok) << c.w << "x" << c.h << " stride " << c.stride;
}

}  // namespace
}  // namespace tw::display::screen::wayland

TEST(ShmFile, TheCompositorCannotCutItShortUnderOurMapping) {
  const size_t size = 4096 * 4;
  const int fd = tw::display::screen::wayland::ShmBuffer::sealedFile(size);
  ASSERT_GE(fd, 0);
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  // What a compositor holding the descriptor may try: cut it short, or
  // take the seal off.
  EXPECT_NE(ftruncate(fd, 0), 0);
  EXPECT_NE(fcntl(fd, F_ADD_SEALS, 0), 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(static_cast<size_t>(st.st_size), size);
  // Still readable to its end.
  EXPECT_EQ(static_cast<const volatile uint8_t*>(map)[size - 1], 0);
  munmap(map, size);
  close(fd);
}
