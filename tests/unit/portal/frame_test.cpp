// Stream buffers become 0x00RRGGBB frames, and frames are read in root
// coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/screen/portal/screen_frame.h"

using namespace tw;
using namespace tw::display::screen::portal;

TEST(ConvertPixels, EveryByteOrderGivesTheSameColours) {
  // Two rows of two pixels, #102030 #405060 / #708090 #A0B0C0, each row
  // padded to a stride of 12 bytes.
  const uint8_t rgb[4][3] = {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90},
                             {0xA0, 0xB0, 0xC0}};
  struct Case {
    PixelLayout layout;
    int size, r, g, b;  // where the bytes lie in a pixel
  } cases[] = {{PixelLayout::BGRx, 4, 2, 1, 0}, {PixelLayout::RGBx, 4, 0, 1, 2},
               {PixelLayout::xRGB, 4, 1, 2, 3}, {PixelLayout::xBGR, 4, 3, 2, 1},
               {PixelLayout::RGB, 3, 0, 1, 2},  {PixelLayout::BGR, 3, 2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    std::vector<uint8_t> src(24, 0xEE);  // padding and alpha bytes must not show
    for (int i = 0; i < 4; ++i) {
      uint8_t* p = &src[(i / 2) * 12 + (i % 2) * c.size];
      p[c.r] = rgb[i][0];
      p[c.g] = rgb[i][1];
      p[c.b] = rgb[i][2];
    }
    uint32_t out[4] = {};
    // The last row needs no padding after it.
    ASSERT_TRUE(convertPixels(src.data(), 12 + 2 * c.size, 12, 2, 2, c.layout, out));
    EXPECT_EQ(out[0], 0x102030u);
    EXPECT_EQ(out[1], 0x405060u);
    EXPECT_EQ(out[2], 0x708090u);
    EXPECT_EQ(out[3], 0xA0B0C0u);
  }
}

TEST(ConvertPixels, RefusesRowsThatDoNotFitTheBuffer) {
  std::vector<uint8_t> src(64);
  uint32_t out[16];
  std::memset(out, 0x5A, sizeof out);
  struct Case {
    size_t bytes, stride;
    int w, h;
  } cases[] = {
      {32, 16, 4, 3},   // three rows of 16 bytes in 32
      {47, 16, 4, 3},   // one byte short of the last row
      {64, 8, 4, 2},    // a stride shorter than a row
      {64, 16, 0, 2},   // no width
      {64, 16, 4, -1},  // a negative height
      {2, 16, 4, 1},    // less than one row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " " << c.stride << " " << c.w << "x" << c.h);
    EXPECT_FALSE(convertPixels(src.data(), c.bytes, c.stride, c.w, c.h, PixelLayout::BGRx, out));
  }
  EXPECT_EQ(out[0], 0x5A5A5A5Au) << "nothing written";
  EXPECT_TRUE(convertPixels(src.data(), 48, 16, 4, 3, PixelLayout::BGRx, out));
}

namespace {

// A frame whose pixel at buffer (x, y) is 0x00XXYY00 (plus 1 so that none
// is black).
ScreenFrame gridFrame(Rect area, int w, int h) {
  ScreenFrame f;
  f.area = area;
  f.width = w;
  f.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.pixels.push_back(static_cast<uint32_t>(x << 16 | y << 8 | 1));
  return f;
}

}  // namespace

TEST(FrameStore, ReadsNothingUntilTheFirstFrame) {
  FrameStore store;
  uint32_t px = 7;
  EXPECT_FALSE(store.read(Rect{0, 0, 1, 1}, &px));
  EXPECT_EQ(px, 7u);
  ScreenFrame f = gridFrame(Rect{0, 0, 4, 4}, 4, 4);
  uint64_t serial = 0;
  EXPECT_EQ(store.publish(f), 1u);
  EXPECT_TRUE(store.read(Rect{2, 1, 3, 2}, &px, &serial));
  EXPECT_EQ(px, 0x020101u);
  EXPECT_EQ(serial, 1u);
}

TEST(FrameStore, MapsRootCoordinatesOntoTheFrame) {
  // A monitor at (100, 50), 4x3 logical pixels, its buffer at scale 2.
  FrameStore store;
  ScreenFrame f = gridFrame(Rect::fromSize(100, 50, 4, 3), 8, 6);
  store.publish(f);
  // From (99, 49): one pixel above and left of the monitor, reading 3x3.
  uint32_t px[9];
  ASSERT_TRUE(store.read(Rect::fromSize(99, 49, 3, 3), px));
  const uint32_t want[9] = {0, 0, 0,                      // above the monitor
                            0, 0x010101u, 0x030101u,      // buffer (1,1), (3,1)
                            0, 0x010301u, 0x030301u};     // buffer (1,3), (3,3)
  for (int i = 0; i < 9; ++i) EXPECT_EQ(px[i], want[i]) << i;
  // The last logical pixel takes the buffer's last pixel pair, never beyond.
  ASSERT_TRUE(store.read(Rect::fromSize(103, 52, 2, 1), px));
  EXPECT_EQ(px[0], 0x070501u);
  EXPECT_EQ(px[1], 0u);
}

TEST(FrameStore, PublishingSwapsBuffersAndRaisesTheSerial) {
  FrameStore store;
  ScreenFrame a = gridFrame(Rect{0, 0, 2, 2}, 2, 2);
  store.publish(a);
  ScreenFrame b = gridFrame(Rect{0, 0, 3, 3}, 3, 3);
  EXPECT_EQ(store.publish(b), 2u);
  EXPECT_EQ(b.width, 2) << "the replaced frame comes back for reuse";
  EXPECT_EQ(store.serial(), 2u);
}

TEST(FrameLimits, RefuseSizesBeyondThem) {
  EXPECT_TRUE(frameSizeAllowed(3840, 2160));
  EXPECT_TRUE(frameSizeAllowed(7680, 4320));
  EXPECT_TRUE(frameSizeAllowed(16384, 1));
  EXPECT_FALSE(frameSizeAllowed(16385, 1));
  EXPECT_FALSE(frameSizeAllowed(16384, 16384));
  EXPECT_FALSE(frameSizeAllowed(0, 10));
  EXPECT_FALSE(frameSizeAllowed(10, -1));
}
