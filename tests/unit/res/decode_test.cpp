// The ICO, CUR and BMP decoders on the program's own images, on small DIBs
// of every supported depth, and on truncated and inconsistent files.
#include <gtest/gtest.h>

#include "res/image_decode.h"
#include "test_files.h"

namespace {

using namespace restest;
using tw::res::decodeBmpFile;
using tw::res::decodeIconFile;

const char* kIconStems[] = {"tintwell", "pick", "copy_image", "zoom_in", "zoom_out"};
const char* kCursorStems[] = {"pipette", "area16", "area24", "area32"};

TEST(DecodeImages, IconsAndCursorsDecodeToTheirPixelMaps) {
  std::vector<std::pair<std::string, bool>> files;
  for (const char* s : kIconStems) files.emplace_back(s, false);
  for (const char* s : kCursorStems) files.emplace_back(s, true);
  for (const auto& [stem, cursor] : files) {
    SCOPED_TRACE(stem);
    tw::pixmap::Pixmap map = readMap(stem);
    auto images = decodeIconFile(readFile(imagePath(stem + (cursor ? ".cur" : ".ico"))));
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 1u);
    const tw::IconImage& image = (*images)[0];
    EXPECT_EQ(image.width, map.width);
    EXPECT_EQ(image.height, map.height);
    EXPECT_EQ(image.isCursor, cursor);
    if (cursor) {
      EXPECT_EQ(image.hotspot, (tw::Point{map.hotspotX, map.hotspotY}));
    }
    for (size_t i = 0; i < image.andMask.size(); ++i) {
      ASSERT_EQ(image.andMask[i], map.mask[i]) << "pixel " << i % map.width << "," << i / map.width;
      ASSERT_EQ(image.xorColor[i], mapColour(map, i)) << "pixel " << i % map.width << "," << i / map.width;
    }
  }
}

TEST(DecodeImages, CursorsHaveTheirHotspotsAndInvertingSquares) {
  auto pipette = decodeIconFile(readFile(imagePath("pipette.cur")));
  ASSERT_TRUE(pipette);
  const tw::IconImage& p = (*pipette)[0];
  EXPECT_EQ(p.hotspot, (tw::Point{1, 13}));
  EXPECT_EQ(p.andMask[13 * 32 + 1], 0) << "the tip is drawn at the hotspot";
  EXPECT_EQ(p.xorColor[13 * 32 + 1], 0u) << "in black";
  EXPECT_EQ(p.andMask[31 * 32 + 31], 1);

  for (int n : {16, 24, 32}) {
    SCOPED_TRACE(n);
    auto images = decodeIconFile(readFile(imagePath("area" + std::to_string(n) + ".cur")));
    ASSERT_TRUE(images);
    const tw::IconImage& c = (*images)[0];
    ASSERT_EQ(c.width, 32);
    ASSERT_EQ(c.height, 32);
    EXPECT_EQ(c.hotspot, (tw::Point{0, 0}));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        bool inside = x < n && y < n;
        ASSERT_EQ(c.andMask[y * 32 + x], 1) << x << "," << y;  // nothing is painted over
        ASSERT_EQ(c.xorColor[y * 32 + x], inside ? 0xFFFFFFu : 0u) << x << "," << y;
      }
  }
}

TEST(DecodeImages, BitmapIsThirteenPixelsOnSilver) {
  auto bitmap = decodeBmpFile(readFile(imagePath("copy_button.bmp")));
  ASSERT_TRUE(bitmap);
  tw::pixmap::Pixmap map = readMap("copy_button");
  ASSERT_EQ(bitmap->width(), 13);
  ASSERT_EQ(bitmap->height(), 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(bitmap->pixel(x, y), mapColour(map, y * 13 + x)) << x << "," << y;
  EXPECT_EQ(bitmap->pixel(0, 0), 0xC0C0C0u);
}

// A DIB of 3 x 2 pixels at the given depth, rows as given (top first).
std::vector<uint8_t> smallDib(int bpp, bool topDown, const std::vector<uint32_t>& palette,
                              const std::vector<uint32_t>& values) {
  std::vector<uint8_t> d;
  auto u16 = [&](uint32_t v) { d.push_back(v & 0xFF); d.push_back((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  u32(40); u32(3); u32(topDown ? uint32_t(-2) : 2u); u16(1); u16(bpp); u32(0); u32(0);
  u32(0); u32(0); u32(static_cast<uint32_t>(palette.size())); u32(0);
  for (uint32_t c : palette) u32(c);
  int stride = ((3 * bpp + 31) / 32) * 4;
  for (int r = 0; r < 2; ++r) {
    int y = topDown ? r : 1 - r;
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < 3; ++x) {
      uint32_t v = values[y * 3 + x];
      if (bpp >= 24) {
        for (int b = 0; b < bpp / 8; ++b) row[x * (bpp / 8) + b] = (v >> (8 * b)) & 0xFF;
      } else {
        int bit = x * bpp;
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
      }
    }
    d.insert(d.end(), row.begin(), row.end());
  }
  return d;
}

TEST(DecodeDib, EveryDepthBothRowOrders) {
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const std::vector<uint32_t> want = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x000000};
  struct Case {
    int bpp;
    std::vector<uint32_t> palette, values, expected;
  } cases[] = {
      {1, {0x000000, 0xFFFFFF}, {0, 1, 1, 0, 0, 1}, {0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF}},
      {4, palette, {0, 1, 2, 3, 1, 0}, want},
      {8, palette, {0, 1, 2, 3, 1, 0}, want},
      {24, {}, want, want},
      {32, {}, want, want},
  };
  for (const Case& c : cases)
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(c.bpp) + (topDown ? " top-down" : " bottom-up"));
      auto s = tw::res::decodeDib(smallDib(c.bpp, topDown, c.palette, c.values));
      ASSERT_TRUE(s);
      ASSERT_EQ(s->width(), 3);
      ASSERT_EQ(s->height(), 2);
      EXPECT_EQ(std::vector<uint32_t>(s->data(), s->data() + 6), c.expected);
    }
}

TEST(DecodeDib, IndexPastAShortColourTableIsBlack) {
  auto s = tw::res::decodeDib(smallDib(4, false, {0xFFFFFF, 0x123456}, {0, 1, 5, 1, 0, 15}));
  ASSERT_TRUE(s);
  EXPECT_EQ(std::vector<uint32_t>(s->data(), s->data() + 6),
            (std::vector<uint32_t>{0xFFFFFF, 0x123456, 0, 0x123456, 0xFFFFFF, 0}));
}

TEST(DecodeImages, TruncatedFilesAreRefused) {
  std::vector<std::string> names = {"copy_button.bmp"};
  for (const char* s : kIconStems) names.push_back(std::string(s) + ".ico");
  for (const char* s : kCursorStems) names.push_back(std::string(s) + ".cur");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> file = readFile(imagePath(name));
    bool bmp = name.ends_with(".bmp");
    for (size_t n = 0; n < file.size(); ++n) {
      // A copy of exactly n bytes, so reading past it is caught by the
      // sanitizers and valgrind, not just by the result.
      std::vector<uint8_t> cut(file.begin(), file.begin() + n);
      bool decoded = bmp ? decodeBmpFile(cut).has_value() : decodeIconFile(cut).has_value();
      ASSERT_FALSE(decoded) << "decoded from " << n << " of " << file.size() << " bytes";
    }
  }
}

// A load checks an icon's resource by iconResourceFits and decodes its
// pixels only when they are first drawn: the check must refuse exactly what
// decoding refuses, for every length the image could be cut to.
TEST(DecodeImages, TheFitCheckRefusesWhatDecodingRefuses) {
  std::vector<std::pair<std::string, bool>> files;
  for (const char* s : kIconStems) files.emplace_back(s, false);
  for (const char* s : kCursorStems) files.emplace_back(s, true);
  for (const auto& [stem, cursor] : files) {
    SCOPED_TRACE(stem);
    const std::vector<uint8_t> file = readFile(imagePath(stem + (cursor ? ".cur" : ".ico")));
    // The file's one image as the resource holds it: a cursor's starts with
    // its hotspot, which the file keeps in its directory entry.
    std::vector<uint8_t> resource;
    if (cursor) resource = {file[10], file[11], file[12], file[13]};
    resource.insert(resource.end(), file.begin() + 22, file.end());
    auto decodes = [cursor](std::span<const uint8_t> b) {
      return cursor ? tw::res::decodeCursorResource(b).has_value() : tw::res::decodeIconDib(b).has_value();
    };
    ASSERT_TRUE(decodes(resource));
    ASSERT_TRUE(tw::res::iconResourceFits(resource, cursor));
    for (size_t n = 0; n < resource.size(); ++n) {
      std::vector<uint8_t> cut(resource.begin(), resource.begin() + n);
      ASSERT_EQ(tw::res::iconResourceFits(cut, cursor), decodes(cut)) << n << " of " << resource.size() << " bytes";
    }
    if (cursor) {
      std::vector<uint8_t> outside = resource;
      outside[2] = 32;  // the hotspot's row below the image
      EXPECT_FALSE(decodes(outside));
      EXPECT_FALSE(tw::res::iconResourceFits(outside, true));
    }
  }
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}

TEST(DecodeImages, InconsistentFilesAreRefused) {
  // Each case damages one field of a valid file: directory at 6, image at 22.
  const std::vector<uint8_t> ico = readFile(imagePath("pick.ico"));
  const std::vector<uint8_t> cur = readFile(imagePath("pipette.cur"));
  const std::vector<uint8_t> bmp = readFile(imagePath("copy_button.bmp"));
  ASSERT_TRUE(decodeIconFile(ico));
  ASSERT_TRUE(decodeIconFile(cur));
  ASSERT_TRUE(decodeBmpFile(bmp));
  struct Case {
    const char* what;
    const std::vector<uint8_t>* file;
    void (*damage)(std::vector<uint8_t>&);
  } cases[] = {
      {"more images than the directory holds", &ico, [](auto& b) { put16(b, 4, 2); }},
      {"image offset past the end", &ico, [](auto& b) { put32(b, 6 + 12, static_cast<uint32_t>(b.size())); }},
      {"image size past the end", &ico, [](auto& b) { put32(b, 6 + 8, static_cast<uint32_t>(b.size())); }},
      {"huge image size", &ico, [](auto& b) { put32(b, 6 + 8, 0xFFFFFFF0u); }},
      {"unknown file type", &ico, [](auto& b) { put16(b, 2, 3); }},
      {"directory size differs from the image", &ico, [](auto& b) { b[6] = 32; }},
      {"odd DIB height", &ico, [](auto& b) { put32(b, 22 + 8, 31); }},
      {"top-down icon DIB", &ico, [](auto& b) { put32(b, 22 + 8, uint32_t(-32)); }},
      {"unsupported depth", &ico, [](auto& b) { put16(b, 22 + 14, 3); }},
      {"compressed bits", &ico, [](auto& b) { put32(b, 22 + 16, 2); }},
      {"colour table larger than the depth allows", &ico, [](auto& b) { put32(b, 22 + 32, 17); }},
      {"header larger than the image", &ico, [](auto& b) { put32(b, 22, 4000); }},
      {"hotspot outside the cursor", &cur, [](auto& b) { put16(b, 6 + 4, 32); }},
      {"bitmap: bits offset beside the colour table", &bmp, [](auto& b) { put32(b, 10, 14 + 40); }},
      {"bitmap: zero width", &bmp, [](auto& b) { put32(b, 14 + 4, 0); }},
      {"bitmap: huge height", &bmp, [](auto& b) { put32(b, 14 + 8, 0x7FFFFFFF); }},
      {"bitmap: most negative height", &bmp, [](auto& b) { put32(b, 14 + 8, 0x80000000u); }},
      {"bitmap: not BM", &bmp, [](auto& b) { b[0] = 'X'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = *c.file;
    c.damage(b);
    bool decoded = c.file == &bmp ? decodeBmpFile(b).has_value() : decodeIconFile(b).has_value();
    EXPECT_FALSE(decoded);
  }
}

TEST(ScaleIcon, SixteenToThirtyTwoDoublesEveryPixel) {
  auto images = decodeIconFile(readFile(imagePath("pick.ico")));
  ASSERT_TRUE(images);
  const tw::IconImage& small = (*images)[0];
  tw::IconImage big = tw::res::scaleIcon(small, 32, 32);
  ASSERT_EQ(big.width, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(big.xorColor[y * 32 + x], small.xorColor[(y / 2) * 16 + x / 2]);
      ASSERT_EQ(big.andMask[y * 32 + x], small.andMask[(y / 2) * 16 + x / 2]);
    }
}

}  // namespace
