// The magnifier and the capture area on the layer's real GDI: the screen is
// copied into a window's client area, and grabArea cuts the area back out of
// it, so the bitmap shows what the magnifier shows at each zoom and size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/backend.h"
#include "display/headless/headless_backend.h"
#include "panel/panel.h"
#include "probe/probe.h"
#include "winapi.h"

namespace {

// Every screen pixel tells where it is: red the column, green the row (both
// modulo 256), blue fixed, so a wrong pixel names the place it came from.
uint32_t desktopAt(int x, int y) { return (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | 0x5A; }

class Magnifier : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(tw::display::backend(), nullptr);
    auto* screen = tw::display::headless::current();
    ASSERT_NE(screen, nullptr) << "runs on the headless screen";
    screen->setDesktopPattern(desktopAt);

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "MagnifierTest";
    RegisterClassExA(&windowClass);
    // Shown, as a hidden window's client area takes no drawing, and far
    // from every point sampled, so the screen copies never see it.
    window_ = CreateWindowExA(0, "MagnifierTest", "", WS_POPUP | WS_VISIBLE, 700, 600, 190, 106,
                              NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_NE(window_, nullptr);
    screenDC = GetDC(NULL);
    windowDC = GetDC(window_);
    memoryDC = CreateCompatibleDC(screenDC);
  }

  void TearDown() override {
    DeleteDC(memoryDC);
    ReleaseDC(window_, windowDC);
    ReleaseDC(NULL, screenDC);
    DestroyWindow(window_);
  }

  // The bitmap's pixels as 0x00RRGGBB, top row first.
  static std::vector<uint32_t> pixelsOf(HBITMAP bitmap, int side) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels((size_t)side * side);
    HDC dc = GetDC(NULL);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, (UINT)side, pixels.data(), &info, DIB_RGB_COLORS), side);
    ReleaseDC(NULL, dc);
    return pixels;
  }

  HWND window_ = nullptr;
};

// From the sample point (500,400) at each zoom and area size: pixel (u,v) of
// the area is magnifier pixel 30 - side/2 + u of a view whose pixel i shows
// screen pixel sample - h + i / k (h = 30 / k), so at x1 and a side of 16 the
// area holds screen pixels 492..507 x 392..407, at x2 whole 2x2 blocks, and at
// x3 a 16 or 32 square cuts its outermost blocks.
TEST_F(Magnifier, GrabAreaHoldsTheViewAtEachZoomAndSize) {
  aimAt(500, 400);
  for (int zoom = 0; zoom < 3; zoom++) {
    for (int area = 0; area < 3; area++) {
      const int side = probeState.areaSize;
      const int k = probeState.zoomLevel + 1;
      const int h = 30 / k;
      SCOPED_TRACE(testing::Message() << "x" << k << ", side " << side);
      magnify();
      HBITMAP bitmap = grabArea();
      ASSERT_NE(bitmap, nullptr);
      std::vector<uint32_t> pixels = pixelsOf(bitmap, side);
      int wrong = 0;
      for (int v = 0; v < side; v++)
        for (int u = 0; u < side; u++) {
          uint32_t want = desktopAt(500 - h + (30 - side / 2 + u) / k, 400 - h + (30 - side / 2 + v) / k);
          if (pixels[(size_t)v * side + u] != want && wrong++ < 3)
            ADD_FAILURE() << "pixel " << u << "," << v << ": " << std::hex << pixels[(size_t)v * side + u]
                          << " instead of " << want;
        }
      EXPECT_EQ(wrong, 0);
      // Selected into no device context: it can be deleted at once.
      EXPECT_TRUE(DeleteObject(bitmap));
      stepArea();
    }
    stepZoom();
  }
}

// The centre shows the sample point itself at every zoom, so stepping the
// zoom never changes the colour read.
TEST_F(Magnifier, CentreReadsTheSamplePointAtEveryZoom) {
  aimAt(321, 123);
  const COLORREF want = RGB(321 & 0xFF, 123, 0x5A);
  EXPECT_EQ(probeState.pickedColor, want);
  for (int step = 0; step < 4; step++) {
    stepZoom();
    magnify();
    sampleCenter();
    EXPECT_EQ(probeState.pickedColor, want) << "zoom level " << probeState.zoomLevel;
  }
  shiftSample(-1, 2);
  EXPECT_EQ(probeState.pickedColor, RGB(320 & 0xFF, 125, 0x5A));
}

}  // namespace
