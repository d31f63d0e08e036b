// DrawIconEx and DrawIcon: AND mask, then XOR image, at any size.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
// Four pixels, one of each kind: transparent (mask 1, colour 0), inverting
// (mask 1, white), red and black (mask 0).
HICON fourKinds() {
  tw::IconImage img;
  img.width = 2;
  img.height = 2;
  img.andMask = {1, 1, 0, 0};
  img.xorColor = {0x000000, 0xFFFFFF, 0xFF0000, 0x000000};
  return tw::gdi::createIcon(img, false);
}

// d: the destination 0x336699; i: it inverted; r: red; k: black; w: white.
const std::map<char, uint32_t> kLegend = {
    {'d', 0x336699}, {'i', 0xCC9966}, {'r', 0xFF0000}, {'k', 0x000000}, {'w', 0xFFFFFF}};
}  // namespace

TEST(DrawIconEx, MasksAndImagesByFlag) {
  HICON icon = fourKinds();
  struct Case { const char* name; UINT flags; std::vector<std::string> rows; };
  const Case cases[] = {
      {"normal", DI_NORMAL, {"di", "rk"}},
      {"mask", DI_MASK, {"dd", "kk"}},
      {"image", DI_IMAGE, {"kw", "rk"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MemoryCanvas c(2, 2, 0x336699);
    ASSERT_TRUE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, k.flags));
    EXPECT_TRUE(sameImage(c.pixels(), picture(k.rows, kLegend), std::string("icon_") + k.name));
  }
  tw::handles().erase(icon);
}

TEST(DrawIconEx, ScalesByRepeatingPixelsAndDrawIconUsesItsOwnSize) {
  HICON icon = fourKinds();
  MemoryCanvas c(5, 5, 0x336699);
  ASSERT_TRUE(DrawIconEx(c.dc(), 1, 1, icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({"ddddd",
                                 "dddii",
                                 "dddii",
                                 "drrkk",
                                 "drrkk"}, kLegend),
                        "icon_scaled"));
  MemoryCanvas d(3, 3, 0x336699);
  ASSERT_TRUE(DrawIcon(d.dc(), 1, 0, icon));
  EXPECT_TRUE(sameImage(d.pixels(), picture({"ddi", "drk", "ddd"}, kLegend), "icon_drawicon"));
  tw::handles().erase(icon);
}

TEST(DrawIconEx, FailsOnAHandleThatIsNoIcon) {
  MemoryCanvas c(2, 2);
  HBRUSH b = CreateSolidBrush(0);
  EXPECT_FALSE(DrawIconEx(c.dc(), 0, 0, reinterpret_cast<HICON>(b), 0, 0, 0, nullptr, DI_NORMAL));
  DeleteObject(b);
}

// Other sizes show source pixel floor(i * size / drawn size) in each
// direction, also when the clip cuts the icon into parts or the surface
// edge cuts it off.
TEST(DrawIconEx, ScalesToAnySizeThroughAClipInParts) {
  struct Case { int srcW, srcH, w, h, x, y; };
  const Case cases[] = {
      {32, 32, 18, 18, 3, 2},   // the panel's buttons
      {5, 3, 13, 7, 1, 1},      // enlarged by uneven steps
      {7, 9, 3, 4, 2, 3},       // shrunk
      {32, 32, 16, 20, -5, -3}, // cut off at the top and left
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.srcW) + "x" + std::to_string(k.srcH) + " at " +
                 std::to_string(k.w) + "x" + std::to_string(k.h));
    tw::IconImage img;
    img.width = k.srcW;
    img.height = k.srcH;
    img.andMask.assign(static_cast<size_t>(k.srcW * k.srcH), 0);
    for (int i = 0; i < k.srcW * k.srcH; ++i)
      img.xorColor.push_back(static_cast<uint32_t>(0x010000 * (i % 251) + 0x000100 * (i / 251) + 7));
    for (size_t i = 0; i < img.andMask.size(); i += 4) img.andMask[i] = 1;  // these show d ^ colour
    HICON icon = tw::gdi::createIcon(img, false);
    // Drawn at another size before, and twice at this one: each draw shows
    // this size, whatever size came before.
    MemoryCanvas other(24, 24, 0x336699);
    ASSERT_TRUE(DrawIconEx(other.dc(), 0, 0, icon, k.w + 1, k.h + 2, 0, nullptr, DI_NORMAL));
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "after another size" : "again");
      MemoryCanvas c(24, 24, 0x336699);
      // A band across the middle is clipped away, leaving two parts.
      ExcludeClipRect(c.dc(), 0, 5, 24, 8);
      ASSERT_TRUE(DrawIconEx(c.dc(), k.x, k.y, icon, k.w, k.h, 0, nullptr, DI_NORMAL));
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
          uint32_t want = 0x336699;
          const int dx = x - k.x, dy = y - k.y;
          if (dx >= 0 && dy >= 0 && dx < k.w && dy < k.h && !(y >= 5 && y < 8)) {
            const int i = (dy * k.srcH / k.h) * k.srcW + dx * k.srcW / k.w;
            want = (img.andMask[i] ? 0x336699 : 0) ^ img.xorColor[i];
          }
          ASSERT_EQ(c.pixels().pixel(x, y), want) << "at " << x << "," << y;
        }
    }
    DestroyIcon(icon);
  }
}
