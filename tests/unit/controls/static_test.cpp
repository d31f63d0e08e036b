// Static controls: word wrapping or not, the parent's background brush, and
// an icon static that sizes itself to its icon.
#include <gtest/gtest.h>

#include "support.h"

namespace controls_test {
namespace {

using tw::testing::Driver;

HWND host, wrapping, single, coloured, iconic;
constexpr int kColouredId = 30;
constexpr uint32_t kFace = 0xC0C0C0, kGreen = 0x00FF00;

HICON greenIcon() {
  // 32 x 32, opaque, all green.
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 32, 32);
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
  HDC mem = CreateCompatibleDC(screen);
  RECT all{0, 0, 32, 32};
  HGDIOBJ old = SelectObject(mem, colour);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(mem, &all, green);
  DeleteObject(green);
  SelectObject(mem, mask);
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

int staticProgram() {
  host = createHost();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const char* words = "several words that cannot fit";
  wrapping = CreateWindowExA(0, "STATIC", words, WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 60, 40, host, nullptr,
                             instance, nullptr);
  single = CreateWindowExA(0, "STATIC", words, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 100, 10, 60, 40, host,
                           nullptr, instance, nullptr);
  coloured = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 60, 40, 20, host,
                             reinterpret_cast<HMENU>(kColouredId), instance, nullptr);
  iconic = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, 100, 60, 20, 20, host, nullptr,
                           instance, nullptr);
  for (HWND w : {wrapping, single, coloured}) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(iconic, STM_SETICON, reinterpret_cast<WPARAM>(greenIcon()), 0);
  return runLoop();
}

// Whether any pixel of the rectangle differs from the background.
bool hasInk(Driver& d, RECT r, uint32_t background = kFace) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (d.screenPixel(x, y) != background) return true;
  return false;
}

TEST(StaticControl, WrapsWordsUnlessToldNotTo) {
  hostLog().ctlColorId = 0;
  Driver d;
  d.start(staticProgram);
  keepScreenshot(d, "statics");
  RECT w = d.windowRect(wrapping), s = d.windowRect(single);
  // The second line of text begins 13 pixels down.
  EXPECT_TRUE(hasInk(d, {w.left, w.top + 13, w.right, w.top + 26}));
  EXPECT_TRUE(hasInk(d, {s.left, s.top, s.right, s.top + 13}));
  EXPECT_FALSE(hasInk(d, {s.left, s.top + 13, s.right, s.bottom})) << "one line, cut at the edge";
}

TEST(StaticControl, PaintsWithTheBrushItsParentGives) {
  hostLog().ctlColorId = kColouredId;
  hostLog().ctlColorBrush = CreateSolidBrush(RGB(0, 255, 0));
  Driver d;
  d.start(staticProgram);
  RECT c = d.windowRect(coloured), w = d.windowRect(wrapping);
  EXPECT_EQ(d.screenPixel(c.left + 5, c.top + 5), kGreen);
  EXPECT_EQ(d.screenPixel(w.right - 1, w.bottom - 1), kFace) << "the default: the dialog face colour";
}

TEST(StaticControl, AnIconStaticTakesItsIconsSize) {
  Driver d;
  d.start(staticProgram);
  RECT r = d.windowRect(iconic);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);
  EXPECT_EQ(d.screenPixel(r.left, r.top), kGreen);
  EXPECT_EQ(d.screenPixel(r.right - 1, r.bottom - 1), kGreen);
}

}  // namespace
}  // namespace controls_test
