// Painting: which of WM_NCPAINT, WM_ERASEBKGND and WM_PAINT each RedrawWindow
// flag brings, and when (before the call returns or from the queue); the
// update region clipping what a paint draws.
#include <gtest/gtest.h>

#include "test_program.h"

namespace tw::test {
namespace {

struct Case {
  const char* name;
  UINT vk;  // the key that makes the program call it
  std::vector<std::string> expected;
};

// Key -> what the program does; "call" and "return" frame the call.
void redrawFor(HWND hwnd, UINT vk) {
  HWND child = GetDlgItem(hwnd, 1);
  switch (vk) {
    case '1': RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE); break;
    case '2': RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE); break;
    case '3': RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); break;
    case '4': RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW); break;
    case '5': RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW); break;
    case '6':
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_VALIDATE);
      break;
    case '7': RedrawWindow(hwnd, nullptr, nullptr, RDW_INTERNALPAINT); break;
    case '8': RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN); break;
    case '9':
      InvalidateRect(hwnd, nullptr, FALSE);
      UpdateWindow(hwnd);
      break;
    case '0': RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); break;
    case 'A':
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      break;
    case 'B':
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      UpdateWindow(child);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      break;
  }
}

RECT lastPaint;
BOOL lastErase;
bool fillRed;
COLORREF readBack;
std::vector<COLORREF> keptDraws;

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("child", msg);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK paintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("main", msg);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      lastPaint = ps.rcPaint;
      lastErase = ps.fErase;
      if (fillRed) {
        RECT all{0, 0, 1000, 1000};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == 'S') {
        // Draw, then read the screen there before returning to the loop.
        HDC dc = GetDC(hwnd);
        SetPixel(dc, 5, 5, RGB(0, 0, 255));
        ReleaseDC(hwnd, dc);
        POINT p{5, 5};
        ClientToScreen(hwnd, &p);
        HDC screen = GetDC(nullptr);
        readBack = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
        return 0;
      }
      if (wp == 'K') {
        // One window DC kept while the window grows and hides.
        HDC dc = GetWindowDC(hwnd);
        keptDraws.clear();
        keptDraws.push_back(SetPixel(dc, kPanelW + 10, 5, RGB(0, 0, 255)));
        SetWindowPos(hwnd, nullptr, 0, 0, kPanelW + 20, kPanelH, SWP_NOMOVE | SWP_NOZORDER);
        keptDraws.push_back(SetPixel(dc, kPanelW + 10, 5, RGB(0, 0, 255)));
        ShowWindow(hwnd, SW_HIDE);
        keptDraws.push_back(SetPixel(dc, 5, 5, RGB(0, 0, 255)));
        ShowWindow(hwnd, SW_SHOW);
        keptDraws.push_back(SetPixel(dc, 5, 5, RGB(0, 0, 255)));
        ReleaseDC(hwnd, dc);
        return 0;
      }
      if (wp == 'R') {
        fillRed = true;
        RECT small{10, 20, 14, 23};
        InvalidateRect(hwnd, &small, FALSE);
        return 0;
      }
      messageLog.push_back("call");
      redrawFor(hwnd, static_cast<UINT>(wp));
      messageLog.push_back("return");
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int paintMain() {
  registerTestClass("Paint", paintProc);
  registerTestClass("PaintChild", childProc);
  HWND w = CreateWindowExA(0, "Paint", "Paint", WS_SYSMENU | WS_CLIPCHILDREN, kPanelX, kPanelY,
                           kPanelW, kPanelH, nullptr, nullptr, nullptr, nullptr);
  CreateWindowExA(0, "PaintChild", "", WS_CHILD | WS_VISIBLE, 100, 50, 40, 30, w,
                  reinterpret_cast<HMENU>(1), nullptr, nullptr);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  return runMessageLoop();
}

std::vector<std::string> paintMessages() {
  std::vector<std::string> out;
  for (const std::string& line : messageLog)
    if (line == "call" || line == "return" || line.find("PAINT") != std::string::npos ||
        line.find("ERASEBKGND") != std::string::npos)
      out.push_back(line);
  return out;
}

TEST(Paint, ShowDrawsFrameAndBackgroundThenUpdateWindowPaintsParentThenChild) {
  testing::Driver d;
  d.start(paintMain);
  EXPECT_EQ(paintMessages(),
            (std::vector<std::string>{"main WM_NCPAINT", "main WM_ERASEBKGND", "child WM_NCPAINT",
                                      "child WM_ERASEBKGND", "main WM_PAINT", "child WM_PAINT"}));
  EXPECT_EQ(lastPaint.right, 190);
}

TEST(Paint, EachRedrawWindowFlagPaintsWhenWindowsDoes) {
  const std::vector<Case> cases = {
      {"INVALIDATE: later, no erase", '1', {"call", "return", "main WM_PAINT"}},
      {"ERASE: later, erased in BeginPaint", '2', {"call", "return", "main WM_PAINT", "main WM_ERASEBKGND"}},
      {"UPDATENOW: before returning", '3', {"call", "main WM_PAINT", "return"}},
      {"ERASENOW: erased now, painted later", '4',
       {"call", "main WM_ERASEBKGND", "return", "main WM_PAINT"}},
      {"FRAME + UPDATENOW: frame then client", '5', {"call", "main WM_NCPAINT", "main WM_PAINT", "return"}},
      {"VALIDATE: nothing left", '6', {"call", "return"}},
      {"INTERNALPAINT: a paint with nothing to update", '7', {"call", "return", "main WM_PAINT"}},
      {"ALLCHILDREN: the clipped child too", '8', {"call", "return", "main WM_PAINT", "child WM_PAINT"}},
      {"UpdateWindow: before returning", '9', {"call", "main WM_PAINT", "return"}},
      {"child alone", '0', {"call", "child WM_PAINT", "child WM_ERASEBKGND", "return"}},
      {"twice: each painted once", 'A', {"call", "return", "main WM_PAINT", "child WM_PAINT"}},
      {"again after the child painted: the child again", 'B',
       {"call", "child WM_PAINT", "return", "main WM_PAINT", "child WM_PAINT"}},
  };
  testing::Driver d;
  d.start(paintMain);
  for (const Case& c : cases) {
    messageLog.clear();
    d.key(c.vk);
    EXPECT_EQ(paintMessages(), c.expected) << c.name;
  }
  // The internal paint had an empty update rectangle.
  messageLog.clear();
  d.key('7');
  EXPECT_TRUE(IsRectEmpty(&lastPaint));
  EXPECT_FALSE(lastErase);
}

TEST(Paint, BeginPaintClipsToTheUpdateRegion) {
  testing::Driver d;
  d.setDesktopSolid(0x123456);
  d.start(paintMain);
  uint32_t face = pixelFromColorref(GetSysColor(COLOR_ACTIVEBORDER));
  d.key('R');  // fills the whole client red, after invalidating (10,20)-(14,23)
  const int cx = kClientX, cy = clientY(false);
  EXPECT_EQ(d.screenPixel(cx + 10, cy + 20), 0xFF0000u);
  EXPECT_EQ(d.screenPixel(cx + 13, cy + 22), 0xFF0000u);
  EXPECT_EQ(d.screenPixel(cx + 14, cy + 22), face);
  EXPECT_EQ(d.screenPixel(cx + 13, cy + 23), face);
  EXPECT_EQ(d.screenPixel(cx + 9, cy + 20), face);
  EXPECT_EQ(lastPaint.left, 10);
  EXPECT_EQ(lastPaint.bottom, 23);
  EXPECT_EQ(d.screenPixel(kPanelX - 1, kPanelY), 0x123456u);  // the desktop around it
  EXPECT_EQ(d.liveObjects(HandleKind::Brush), 0u);
  EXPECT_EQ(d.liveObjects(HandleKind::DeviceContext), 0u);
}

TEST(Paint, TheScreenShowsDrawingAtOnce) {
  testing::Driver d;
  d.start(paintMain);
  d.key('S');
  EXPECT_EQ(readBack, RGB(0, 0, 255));
}

// A DC kept across changes of its window draws where the window is now.
TEST(Paint, AKeptWindowDcFollowsTheWindowsSizeAndVisibility) {
  testing::Driver d;
  d.start(paintMain);
  d.key('K');
  const COLORREF none = static_cast<COLORREF>(-1), blue = RGB(0, 0, 255);
  EXPECT_EQ(keptDraws, (std::vector<COLORREF>{none, blue, none, blue}));
}

}  // namespace
}  // namespace tw::test
