// The BMP layout of a square capture area at the three depths: the sizes of
// every file the program can write, and the bytes of its file header.
#include <gtest/gtest.h>

#include "export/bitmap_layout.h"

namespace {

struct LayoutCase {
  int side, bits, rowBytes, imageBytes, offset, fileLength;
};

const LayoutCase kLayouts[] = {
    {16, 24, 48, 768, 54, 822},    {24, 24, 72, 1728, 54, 1782},  {32, 24, 96, 3072, 54, 3126},
    {16, 16, 32, 512, 54, 566},    {24, 16, 48, 1152, 54, 1206},  {32, 16, 64, 2048, 54, 2102},
    {16, 8, 16, 256, 1078, 1334},  {24, 8, 24, 576, 1078, 1654},  {32, 8, 32, 1024, 1078, 2102},
};

DWORD dwordAt(const BYTE* at) { return at[0] | at[1] << 8 | at[2] << 16 | (DWORD)at[3] << 24; }

TEST(BitmapLayout, TheNineFiles) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(testing::Message() << c.side << " at " << c.bits << " bits");
    EXPECT_EQ(bitmapRowBytes(c.side, c.bits), c.rowBytes);
    EXPECT_EQ(bitmapImageBytes(c.side, c.bits), c.imageBytes);
    EXPECT_EQ(bitmapPixelOffset(c.bits), c.offset);

    BYTE header[BITMAP_FILE_HEADER_SIZE + 1];
    header[BITMAP_FILE_HEADER_SIZE] = 0xAA;
    fillFileHeader(header, c.side, c.bits);
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    EXPECT_EQ(dwordAt(header + 2), (DWORD)c.fileLength);
    EXPECT_EQ(dwordAt(header + 6), 0u) << "both reserved words";
    EXPECT_EQ(dwordAt(header + 10), (DWORD)c.offset);
    EXPECT_EQ(header[BITMAP_FILE_HEADER_SIZE], 0xAA) << "writes 14 bytes only";
  }
}

TEST(BitmapLayout, ColourTableOnlyUpToEightBits) {
  EXPECT_EQ(bitmapColorCount(1), 2);
  EXPECT_EQ(bitmapColorCount(4), 16);
  EXPECT_EQ(bitmapColorCount(8), 256);
  EXPECT_EQ(bitmapColorCount(16), 0);
  EXPECT_EQ(bitmapColorCount(24), 0);
}

// Rows are padded to whole 32-bit words for sides the program never uses.
TEST(BitmapLayout, RowsPadToFourBytes) {
  EXPECT_EQ(bitmapRowBytes(1, 24), 4);
  EXPECT_EQ(bitmapRowBytes(5, 24), 16);
  EXPECT_EQ(bitmapRowBytes(3, 8), 4);
  EXPECT_EQ(bitmapRowBytes(3, 16), 8);
}

}  // namespace
