// What a window DC reports as changed: every pixel a drawing call alters
// must be inside a rectangle it reports, or the screen never shows it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

// Shows each reported rectangle on a screen of its own, as presenting a
// window does; when drawing is done the screen must match the surface.
class PresentingTarget : public TestTarget {
 public:
  PresentingTarget() : TestTarget(200, 120, 0x808080), screen(pixels) {
    // A window with a child cut out of it, as WS_CLIPCHILDREN leaves it.
    visibleRegion.subtract(tw::Rect{60, 40, 90, 60});
  }
  void changed(const tw::Rect& r) override {
    const tw::Rect part = r.intersect(pixels.bounds());
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) screen.setPixel(x, y, pixels.pixel(x, y));
  }
  tw::Surface screen;
};

}  // namespace

TEST(ChangeReports, CoverEveryPixelACallChanges) {
  tw::IconImage img;
  img.width = img.height = 32;
  img.andMask.assign(32 * 32, 0);
  img.xorColor.assign(32 * 32, 0x336699);
  for (size_t i = 0; i < img.andMask.size(); i += 5) img.andMask[i] = 1;
  HICON icon = tw::gdi::createIcon(img, false);
  ASSERT_NE(icon, nullptr);

  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
  };
  auto fill = [](HDC dc, int l, int t, int r, int b, bool frame) {
    HRGN rgn = CreateRectRgn(l, t, r, b);
    HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
    if (frame) FrameRgn(dc, rgn, br, 1, 1);
    else FillRgn(dc, rgn, br);
    DeleteObject(br);
    DeleteObject(rgn);
  };
  const Case cases[] = {
      {"a large raised edge", [](HDC dc) { RECT r{0, 0, 190, 106}; DrawEdge(dc, &r, EDGE_BUMP, BF_RECT); }},
      {"an edge across the child", [](HDC dc) { RECT r{50, 30, 110, 90}; DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE); }},
      {"a frame", [&](HDC dc) { fill(dc, 10, 10, 150, 100, true); }},
      {"a fill across the child", [&](HDC dc) { fill(dc, 55, 35, 95, 65, false); }},
      // Later calls partly over what earlier ones drew the same way: only
      // the new pixels are new, and they must still be reported.
      {"fills partly over themselves", [&](HDC dc) {
         fill(dc, 10, 10, 40, 30, false);
         fill(dc, 20, 10, 50, 35, false);
         fill(dc, 10, 10, 60, 70, true);
         fill(dc, 9, 9, 61, 71, true);
       }},
      // Its inverting pixels go back to what they were the second time.
      {"an icon over itself, then moved", [&](HDC dc) {
         DrawIconEx(dc, 100, 60, icon, 18, 18, 0, nullptr, DI_NORMAL);
         DrawIconEx(dc, 100, 60, icon, 18, 18, 0, nullptr, DI_NORMAL);
         DrawIconEx(dc, 101, 62, icon, 18, 18, 0, nullptr, DI_NORMAL);
       }},
      {"a frame round a whole rectangle", [&](HDC dc) {
         HRGN rgn = CreateRectRgn(20, 20, 24, 90);
         HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
         FrameRgn(dc, rgn, br, 3, 2);
         DeleteObject(br);
         DeleteObject(rgn);
       }},
      {"text", [](HDC dc) { TextOutA(dc, 40, 50, "X: -32768", 9); }},
      {"transparent text", [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         SetTextColor(dc, RGB(255, 255, 255));
         TextOutA(dc, 3, 100, "Wide MW @#", 10);
       }},
      {"icons", [&](HDC dc) {
         DrawIconEx(dc, 170, 6, icon, 18, 18, 0, nullptr, DI_NORMAL);
         DrawIconEx(dc, 80, 50, icon, 16, 16, 0, nullptr, DI_NORMAL);
       }},
      {"scattered pixels", [](HDC dc) {
         for (int i = 0; i < 40; ++i) SetPixel(dc, (i * 37) % 200, (i * 53) % 120, RGB(0, 255, 0));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto target = std::make_shared<PresentingTarget>();
    HDC dc = tw::gdi::createTargetDC(target);
    ASSERT_NE(dc, nullptr);
    const tw::Surface before = target->pixels;
    k.draw(dc);
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) {
        if (before.pixel(x, y) != target->pixels.pixel(x, y)) {
          ++changed;
          EXPECT_TRUE(target->visibleRegion.contains(x, y)) << "drawn outside at " << x << "," << y;
        }
      }
    EXPECT_GT(changed, 0);
    EXPECT_TRUE(sameImage(target->screen, target->pixels, "reports"));
    tw::gdi::destroyDC(dc);
  }
  DestroyIcon(icon);
}
