// The non-client area: what each point of the frame answers to
// WM_NCHITTEST, dragging the caption, starting minimized and restoring.
#include <gtest/gtest.h>

#include "panel_program.h"

namespace tw::test {
namespace {

TEST(Frame, HitTestingFollowsTheDrawnFrame) {
  testing::Driver d;
  d.start(panelMain);
  HWND w = d.findWindow("PANEL");
  struct Case {
    int x, y;  // relative to the window's top-left
    LRESULT hit;
  };
  const Case cases[] = {
      {1, 1, HTBORDER},         {2, 70, HTBORDER},        {195, 149, HTBORDER},
      {8, 10, HTSYSMENU},       {60, 10, HTCAPTION},      {60, 21, HTCAPTION},  // the line under the bar
      {196 - 5 - 8, 12, HTCLOSE}, {196 - 5 - 16 - 2 - 8, 12, HTMAXBUTTON},
      {196 - 5 - 32 - 2 - 8, 12, HTMINBUTTON},
      {10, 30, HTMENU},         {150, 40, HTMENU},        {3, 41, HTCLIENT},
      {192, 146, HTCLIENT},     {196, 10, HTNOWHERE},     {-1, 10, HTNOWHERE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(kPanelX + c.x, kPanelY + c.y)), c.hit)
        << "at " << c.x << "," << c.y;
}

TEST(Frame, DraggingTheCaptionMovesTheWindow) {
  testing::Driver d;
  d.start(panelMain);
  HWND w = d.findWindow("PANEL");
  messageLog.clear();
  d.drag({kPanelX + 80, kPanelY + 10}, {kPanelX + 30, kPanelY + 110});
  RECT r = d.windowRect(w);
  EXPECT_EQ(r.left, kPanelX - 50);
  EXPECT_EQ(r.top, kPanelY + 100);
  EXPECT_EQ(r.right - r.left, kPanelW);
  EXPECT_EQ(d.backend().windows().front().frame, (Rect::fromSize(kPanelX - 50, kPanelY + 100, kPanelW, kPanelH)));
  EXPECT_FALSE(logged({WM_MOVE}).empty());
  // The desktop shows it at the new place: its caption colour there, the
  // desktop where it was.
  EXPECT_EQ(testing::toColorref(d.screenPixel(kPanelX + 30, kPanelY + 110)), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(d.screenPixel(kPanelX + 190, kPanelY + 10), d.screenPixel(1000, 10));
}

int showCmd;

LRESULT CALLBACK miniProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  logMessage("main", m);
  return DefWindowProcA(h, m, wp, lp);
}

class StartedMinimized : public ::testing::TestWithParam<int> {};

TEST_P(StartedMinimized, ShowsMinimizedAndRepaintsWhenRestored) {
  testing::Driver d;
  showCmd = GetParam();
  d.start([] {
    registerTestClass("Mini", miniProc);
    HWND w = createPanelWindow("Mini");
    ShowWindow(w, showCmd);
    UpdateWindow(w);
    return runMessageLoop();
  });
  HWND w = d.findWindow("Mini");
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(d.backend().windows().front().minimized);
  EXPECT_EQ(d.activeWindow() == w, GetParam() == SW_SHOWMINIMIZED);
  messageLog.clear();
  d.backend().restore(d.backend().windows().front().id);
  d.waitIdle();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(logged({WM_SIZE, WM_PAINT}), (std::vector<std::string>{"main WM_SIZE", "main WM_PAINT"}));
}

INSTANTIATE_TEST_SUITE_P(Frame, StartedMinimized, ::testing::Values(SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE));

}  // namespace
}  // namespace tw::test
