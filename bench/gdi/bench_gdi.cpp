// GDI hot paths: the magnifier's stretch from the screen, the area grab's
// BitBlt, and a panel-like paint. Run with TINTWELL_DISPLAY=headless (set
// below when unset) so the screen is the virtual one.
#include <benchmark/benchmark.h>

#include <cstring>

#include <cstdlib>
#include <memory>

#include "display/backend.h"
#include "display/headless/headless_backend.h"
#include "gdi/dc_factory.h"
#include "gdi/draw_target.h"
#include "gdi/gdi_objects.h"
#include "winapi.h"

namespace {

// A window's client area as the window manager gives it to GetDC.
class WindowLike : public tw::DrawTarget {
 public:
  WindowLike() : pixels_(196, 150, 0xC0C0C0), visible_(tw::Rect{3, 41, 193, 147}) {}
  tw::Surface* surface() override { return &pixels_; }
  tw::Point origin() override { return {3, 41}; }
  tw::Region visible() override { return visible_; }
  void changed(const tw::Rect& r) override { benchmark::DoNotOptimize(r); }

 private:
  tw::Surface pixels_;
  tw::Region visible_;
};

struct Desk {
  HDC screen;
  HDC window;
  std::shared_ptr<WindowLike> target = std::make_shared<WindowLike>();
  Desk() {
    setenv("TINTWELL_DISPLAY", "headless", 0);
    tw::display::backend();
    if (auto* h = tw::display::headless::current())
      h->setDesktopGradient(0x102030, 0xF0E0D0, true);
    screen = tw::gdi::createScreenDC();
    window = tw::gdi::createTargetDC(target);
  }
  ~Desk() {
    tw::gdi::destroyDC(window);
    tw::gdi::destroyDC(screen);
  }
};

void StretchBlt20To60FromScreen(benchmark::State& state) {
  Desk d;
  for (auto _ : state) StretchBlt(d.window, 105, 3, 60, 60, d.screen, 490, 390, 20, 20, SRCCOPY);
}
BENCHMARK(StretchBlt20To60FromScreen);

// The same stretch from a memory DC: the GDI's own share of the cost.
void StretchBlt20To60FromMemory(benchmark::State& state) {
  Desk d;
  HDC mem = CreateCompatibleDC(d.screen);
  HBITMAP b = CreateCompatibleBitmap(d.screen, 20, 20);
  HGDIOBJ old = SelectObject(mem, b);
  for (auto _ : state) StretchBlt(d.window, 105, 3, 60, 60, mem, 0, 0, 20, 20, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(b);
  DeleteDC(mem);
}
BENCHMARK(StretchBlt20To60FromMemory);

void BitBlt60FromScreen(benchmark::State& state) {
  Desk d;
  for (auto _ : state) BitBlt(d.window, 105, 3, 60, 60, d.screen, 470, 370, SRCCOPY);
}
BENCHMARK(BitBlt60FromScreen);

void BitBlt16WindowToMemory(benchmark::State& state) {
  Desk d;
  HDC mem = CreateCompatibleDC(d.screen);
  for (auto _ : state) {
    HBITMAP b = CreateCompatibleBitmap(d.window, 16, 16);
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(mem, 0, 0, 16, 16, d.window, 127, 25, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(b);
  }
  DeleteDC(mem);
}
BENCHMARK(BitBlt16WindowToMemory);

void fillSolid(HDC dc, int l, int t, int r, int b, COLORREF c, bool frame) {
  HRGN rgn = CreateRectRgn(l, t, r, b);
  HBRUSH br = CreateSolidBrush(c);
  if (frame) FrameRgn(dc, rgn, br, 1, 1);
  else FillRgn(dc, rgn, br);
  DeleteObject(br);
  DeleteObject(rgn);
}

// The panel's paint without the magnifier: 9 fills and frames, 6 texts,
// 3 edges and 4 icons.
void PanelPaint(benchmark::State& state) {
  Desk d;
  tw::IconImage img;
  img.width = img.height = 16;
  img.andMask.assign(256, 0);
  img.xorColor.assign(256, 0x336699);
  for (int i = 0; i < 256; i += 3) img.andMask[i] = 1;
  HICON icon = tw::gdi::createIcon(img, true);
  const COLORREF grey = GetSysColor(COLOR_INACTIVEBORDER);
  for (auto _ : state) {
    HDC dc = d.window;
    fillSolid(dc, 6, 86, 105, 106, grey, false);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(dc, grey);
    TextOutA(dc, 6, 88, "X: -1234", 8);
    TextOutA(dc, 50, 88, "Y: 567", 6);
    TextOutA(dc, 20, 8, "R", 1);
    TextOutA(dc, 20, 28, "G", 1);
    TextOutA(dc, 20, 48, "B", 1);
    TextOutA(dc, 170, 66, "x 2", 3);
    fillSolid(dc, 126, 24, 144, 42, RGB(255, 0, 0), true);
    for (int m = 0; m < 3; ++m) {
      fillSolid(dc, 6, 8 + 20 * m, 14, 21 + 20 * m, RGB(255, 0, 0), false);
      fillSolid(dc, 7, 9 + 20 * m, 13, 20 + 20 * m, RGB(192, 192, 192), true);
    }
    fillSolid(dc, 106, 68, 164, 81, RGB(12, 34, 56), false);
    RECT swatch{105, 67, 165, 82}, panel{0, 0, 190, 106}, mag{105, 3, 165, 63};
    DrawEdge(dc, &swatch, EDGE_BUMP, BF_RECT);
    DrawEdge(dc, &panel, EDGE_BUMP, BF_RECT);
    DrawEdge(dc, &mag, EDGE_SUNKEN, BF_RECT);
    DrawIconEx(dc, 170, 6, icon, 18, 18, 0, nullptr, DI_NORMAL);
    DrawIconEx(dc, 170, 86, icon, 18, 18, 0, nullptr, DI_NORMAL);
    DrawIconEx(dc, 170, 30, icon, 16, 16, 0, nullptr, DI_NORMAL);
    DrawIconEx(dc, 170, 50, icon, 16, 16, 0, nullptr, DI_NORMAL);
    SelectObject(dc, oldFont);
  }
}
BENCHMARK(PanelPaint);

// A Save dialog's name drawn and measured, as the edit control does on each
// key: ASCII, the UI face's own Latin letters, and scripts from the fixed
// fonts (read before the timing starts). The ratio of the two later ones to
// the first is what characters beyond ASCII cost.
void NameText(benchmark::State& state) {
  static const char* const names[] = {
      "/home/user/Pictures/area24.bmp",
      "/home/user/Bilder/Gr\xC3\xBC\xC3\x9F" "e \xC3\x84pfel \xC5\x81\xC3\xB3" "d\xC5\xBA.bmp",
      "/home/user/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.bmp",
  };
  const char* name = names[state.range(0)];
  const int n = static_cast<int>(std::strlen(name));
  Desk d;
  HDC dc = d.window;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, name, n, &size);  // the fonts a name needs, read once
  for (auto _ : state) {
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 2, 2, name, n);
    GetTextExtentPoint32A(dc, name, n, &size);
    benchmark::DoNotOptimize(size);
  }
  SelectObject(dc, oldFont);
}
BENCHMARK(NameText)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
