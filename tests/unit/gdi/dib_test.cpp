// DIB sections and GetDIBits at 24, 16 and 8 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
// A 3x2 colour bitmap: red green blue over white, (0x12,0x34,0x56), black.
struct Fixture {
  MemoryCanvas canvas{3, 2};
  HBITMAP bitmap;
  Fixture() {
    const COLORREF px[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                               {RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), RGB(0, 0, 0)}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) SetPixel(canvas.dc(), x, y, px[y][x]);
    bitmap = canvas.bitmap();
  }
};

struct Info {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

Info request(int w, int h, int bits) {
  Info i;
  i.header.biSize = sizeof(BITMAPINFOHEADER);
  i.header.biWidth = w;
  i.header.biHeight = h;
  i.header.biPlanes = 1;
  i.header.biBitCount = static_cast<WORD>(bits);
  return i;
}
}  // namespace

// The bitmap is selected into a DC while it is read, as Windows allows.
TEST(GetDIBits, At24BitsRowsAreBottomUpBgrPaddedToFourBytes) {
  Fixture f;
  Info info = request(3, 2, 24);
  std::vector<uint8_t> bits(24, 0xEE);
  ASSERT_EQ(GetDIBits(f.canvas.dc(), f.bitmap, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.header.biSizeImage, 24u);
  const std::vector<uint8_t> expected = {
      0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0, 0, 0,  // bottom row first
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0};
  EXPECT_EQ(bits, expected);

  // A negative height asks for the top row first.
  info = request(3, -2, 24);
  ASSERT_EQ(GetDIBits(f.canvas.dc(), f.bitmap, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0], 0x00);
  EXPECT_EQ(bits[2], 0xFF);  // red
  // Scan lines from the second one on: the top row of a bottom-up picture.
  info = request(3, 2, 24);
  ASSERT_EQ(GetDIBits(f.canvas.dc(), f.bitmap, 1, 5, bits.data(), info.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(bits[2], 0xFF);
}

TEST(GetDIBits, At16BitsPacksFiveBitsPerChannel) {
  Fixture f;
  Info info = request(3, 2, 16);
  std::vector<uint16_t> words(8, 0xEEEE);
  ASSERT_EQ(GetDIBits(f.canvas.dc(), f.bitmap, 0, 2, words.data(), info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.header.biSizeImage, 16u);  // 6 bytes a row, padded to 8
  // (0x12,0x34,0x56) is (2,6,10) in five bits: 2<<10 | 6<<5 | 10.
  const std::vector<uint16_t> expected = {0x7FFF, 0x08CA, 0x0000, 0, 0x7C00, 0x03E0, 0x001F, 0};
  EXPECT_EQ(words, expected);
}

TEST(GetDIBits, At8BitsWritesTheTableAndNearestIndices) {
  Fixture f;
  Info info = request(3, 2, 8);
  std::vector<uint8_t> bits(8, 0xEE);
  ASSERT_EQ(GetDIBits(f.canvas.dc(), f.bitmap, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.header.biSizeImage, 8u);
  auto rgb = [&](int i) {
    const RGBQUAD& q = info.colors[i];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  };
  // The static colours at both ends, the 6x6x6 cube from 10 on.
  EXPECT_EQ(rgb(0), RGB(0, 0, 0));
  EXPECT_EQ(rgb(7), RGB(192, 192, 192));
  EXPECT_EQ(rgb(255), RGB(255, 255, 255));
  EXPECT_EQ(rgb(10 + 1 * 6 + 2), RGB(0, 51, 102));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(info.colors[i].rgbReserved, 0);
  // Each pixel names an entry of its own colour, or the nearest one for
  // (0x12,0x34,0x56): the cube's (0,51,102).
  const int bottom[3] = {bits[0], bits[1], bits[2]}, top[3] = {bits[4], bits[5], bits[6]};
  EXPECT_EQ(rgb(bottom[0]), RGB(255, 255, 255));
  EXPECT_EQ(bottom[1], 18);
  EXPECT_EQ(rgb(bottom[2]), RGB(0, 0, 0));
  EXPECT_EQ(rgb(top[0]), RGB(255, 0, 0));
  EXPECT_EQ(rgb(top[1]), RGB(0, 255, 0));
  EXPECT_EQ(rgb(top[2]), RGB(0, 0, 255));
  EXPECT_EQ(bits[3], 0);  // padding
}

TEST(GetDIBits, WithoutBitsOnlyDescribes) {
  Fixture f;
  Info info = request(0, 0, 0);
  EXPECT_NE(GetDIBits(f.canvas.dc(), f.bitmap, 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.header.biWidth, 3);
  EXPECT_EQ(info.header.biHeight, 2);
  EXPECT_EQ(info.header.biBitCount, 32);
  EXPECT_EQ(info.header.biSizeImage, 24u);
  info = request(32, 32, 8);
  EXPECT_NE(GetDIBits(f.canvas.dc(), f.bitmap, 0, 32, nullptr, info.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.header.biSizeImage, 1024u);
  EXPECT_EQ(info.colors[255].rgbBlue, 255);
  // A depth we cannot write fails.
  info = request(3, 2, 7);
  std::vector<uint8_t> bits(64);
  EXPECT_EQ(GetDIBits(f.canvas.dc(), f.bitmap, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 0);
}

// The program writes the bits; drawing reads them, and drawing shows in them.
TEST(CreateDIBSection, BitsAndDrawingSeeEachOther) {
  Info info = request(2, 2, 24);
  void* p = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &p, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(p, nullptr);
  auto* bits = static_cast<uint8_t*>(p);
  // Bottom-up: the first stored row is the picture's bottom row.
  bits[0] = 0x30; bits[1] = 0x20; bits[2] = 0x10;  // (0,1) = RGB(0x10,0x20,0x30)
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  RECT top{0, 0, 2, 1};
  HBRUSH b = CreateSolidBrush(RGB(0xAA, 0xBB, 0xCC));
  FillRect(dc, &top, b);
  EXPECT_EQ(bits[8], 0xCC);  // second stored row, padded to 8 bytes
  EXPECT_EQ(bits[9], 0xBB);
  EXPECT_EQ(bits[10], 0xAA);
  EXPECT_EQ(bits[0], 0x30);  // the row not drawn on keeps its bits
  // Written after the fill, read by a blit.
  bits[3] = 0x03; bits[4] = 0x02; bits[5] = 0x01;
  MemoryCanvas out(2, 2);
  BitBlt(out.dc(), 0, 0, 2, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.pixels().pixel(1, 1), 0x010203u);
  EXPECT_EQ(out.pixels().pixel(1, 0), 0xAABBCCu);

  DIBSECTION ds{};
  EXPECT_EQ(GetObjectA(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, p);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 8);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 16u);
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(dib));
}

TEST(CreateDIBSection, PalettedBitsUseTheirOwnTable) {
  Info info = request(4, -1, 8);  // top-down
  info.header.biClrUsed = 2;
  info.colors[0] = {0x00, 0x00, 0xFF, 0};  // red
  info.colors[1] = {0xFF, 0x00, 0x00, 0};  // blue
  void* p = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &p, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto* bits = static_cast<uint8_t*>(p);
  bits[0] = 1;
  bits[1] = 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
  // Drawing stores the nearest entry.
  SetPixel(dc, 2, 0, RGB(30, 0, 200));
  EXPECT_EQ(bits[2], 1);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  // No DIB for what we cannot lay out.
  Info bad = request(4, 4, 12);
  EXPECT_EQ(CreateDIBSection(nullptr, bad.get(), DIB_RGB_COLORS, &p, nullptr, 0), nullptr);
  EXPECT_EQ(p, nullptr);
}

TEST(GetDIBits, At1And4BitsPacksFromTheHighBit) {
  const BYTE monoBits[2] = {0xB0, 0x00};  // 1 0 1 1
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, monoBits);
  Fixture f;
  Info info = request(4, 1, 1);
  uint8_t bits[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(GetDIBits(f.canvas.dc(), mono, 0, 1, bits, info.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(bits[0], 0xB0);
  EXPECT_EQ(info.colors[0].rgbRed, 0);
  EXPECT_EQ(info.colors[1].rgbRed, 255);
  // The sixteen VGA colours: red is entry 9, green 10, blue 12, white 15.
  info = request(3, 2, 4);
  ASSERT_EQ(GetDIBits(f.canvas.dc(), f.bitmap, 0, 2, bits, info.get(), DIB_RGB_COLORS), 2);
  // Bottom row: white, then (0x12,0x34,0x56), nearest to dark blue (4), then black.
  EXPECT_EQ(bits[0], 0xF4);
  EXPECT_EQ(bits[1], 0x00);
  EXPECT_EQ(bits[4], 0x9A);  // top row: red, green
  EXPECT_EQ(bits[5], 0xC0);  // blue
  DeleteObject(mono);
}
