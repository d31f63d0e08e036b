// The display scale: what a DPI-unaware thread is told (logical pixels,
// each monitor's extent divided by its scale), what an aware one is told
// (device pixels), the switch between them, and the window procedure run in
// its window's awareness whatever its caller had switched to.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "display/headless/headless_backend.h"
#include "test_program.h"

namespace tw::test {
namespace {

using display::Monitor;

// What the window procedure saw at its last left press.
struct Press {
  LPARAM position = 0;
  POINT cursor{};
  DPI_AWARENESS_CONTEXT awareness = nullptr;
} lastPress;

LRESULT CALLBACK scaleProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      lastPress.position = lp;
      GetCursorPos(&lastPress.cursor);
      lastPress.awareness = GetThreadDpiAwarenessContext();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int scaleMain() {
  registerTestClass("Scaled", scaleProc);
  HWND w = createPanelWindow("Scaled");
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  return runMessageLoop();
}

// Runs f with the calling thread aware of the display scale.
template <typename F>
auto aware(F f) {
  DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  auto result = f();
  SetThreadDpiAwarenessContext(previous);
  return result;
}

TEST(DisplayScale, TheSwitchIsFoundInUser32AndGivesThePreviousContext) {
  auto set = reinterpret_cast<SETTHREADDPIAWARENESSCONTEXTPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetThreadDpiAwarenessContext(), DPI_AWARENESS_CONTEXT_UNAWARE);
  EXPECT_EQ(set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2), DPI_AWARENESS_CONTEXT_UNAWARE);
  // An unknown context changes nothing.
  SetLastError(0);
  EXPECT_EQ(set(reinterpret_cast<DPI_AWARENESS_CONTEXT>(-6)), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(set(nullptr), nullptr);
  EXPECT_EQ(set(DPI_AWARENESS_CONTEXT_UNAWARE), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // Each thread has its own.
  std::thread([&] { EXPECT_EQ(GetThreadDpiAwarenessContext(), DPI_AWARENESS_CONTEXT_UNAWARE); }).join();
}

TEST(DisplayScale, UnawareThreadsAreToldLogicalPixelsAwareOnesDevicePixels) {
  struct Case {
    std::vector<Monitor> monitors;
    Point pointer;          // device pixels
    Point logicalPointer;   // as an unaware thread is told it
    Size logicalScreen;
  };
  const Case cases[] = {
      {{{Rect{0, 0, 1920, 1080}, 100}}, {1800, 1000}, {1800, 1000}, {1920, 1080}},
      {{{Rect{0, 0, 1920, 1080}, 125}}, {1800, 1000}, {1440, 800}, {1536, 864}},
      {{{Rect{0, 0, 1920, 1080}, 150}}, {1800, 1000}, {1200, 666}, {1280, 720}},
      {{{Rect{0, 0, 1920, 1080}, 200}}, {1919, 1079}, {959, 539}, {960, 540}},
      // A 150% monitor right of the primary keeps its left edge; only its
      // extent shrinks.
      {{{Rect{0, 0, 1920, 1080}, 100}, {Rect{1920, 0, 4800, 1620}, 150}}, {2520, 900}, {2320, 600}, {3840, 1080}},
      {{{Rect{0, 0, 1920, 1080}, 100}, {Rect{1920, 0, 4800, 1620}, 150}}, {1000, 500}, {1000, 500}, {3840, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pointer.x << "," << c.pointer.y << " on " << c.monitors.size()
                                    << " monitors, the first at " << c.monitors.front().scale << "%");
    testing::Driver d;
    d.backend().setMonitors(c.monitors);
    d.start(scaleMain);
    HWND w = d.findWindow("Scaled");
    ASSERT_NE(w, nullptr);
    d.movePointer(c.pointer.x, c.pointer.y);

    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ((Point{p.x, p.y}), c.logicalPointer);
    EXPECT_EQ(aware([] { POINT q{}; GetCursorPos(&q); return Point{q.x, q.y}; }), c.pointer);
    EXPECT_EQ((Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}), c.logicalScreen);
    Size device = d.backend().screenSize();
    EXPECT_EQ(aware([] { return Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }), device);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), (int)c.monitors.size());
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), c.logicalScreen.width);
    EXPECT_EQ(GetDeviceCaps(screen, DESKTOPHORZRES), device.width);
    EXPECT_EQ(GetDeviceCaps(screen, DESKTOPVERTRES), device.height);
    ReleaseDC(nullptr, screen);

    // A logical point and back, and an aware point and back, are the same.
    POINT logical{kClientX + 5, clientY(false) + 7};
    ScreenToClient(w, &logical);
    EXPECT_EQ(logical.x, 5);
    EXPECT_EQ(logical.y, 7);
    POINT device7 = aware([&] { POINT q{5, 7}; ClientToScreen(w, &q); return q; });
    POINT back = aware([&] { POINT q = device7; ScreenToClient(w, &q); return q; });
    EXPECT_EQ(back.x, 5);
    EXPECT_EQ(back.y, 7);
    d.key(VK_F4, testing::ModAlt);
  }
}

// Messages carry logical places; the procedure runs in its window's
// awareness even when the thread that sent it was aware.
TEST(DisplayScale, WindowProceduresRunInTheirWindowsAwareness) {
  testing::Driver d;
  d.backend().setMonitors({{Rect{0, 0, 1920, 1080}, 150}});
  d.start(scaleMain);
  HWND w = d.findWindow("Scaled");
  ASSERT_NE(w, nullptr);
  POINT at = d.screenPointOf(w, 40, 30);
  EXPECT_EQ(at.x, ((kClientX + 40) * 3 + 1) / 2);  // the first device pixel of each
  EXPECT_EQ(at.y, ((clientY(false) + 30) * 3 + 1) / 2);
  d.movePointer(at.x, at.y);
  d.press();
  d.release();
  EXPECT_EQ(lastPress.position, MAKELPARAM(40, 30));
  EXPECT_EQ(lastPress.cursor.x, kClientX + 40);
  EXPECT_EQ(lastPress.cursor.y, clientY(false) + 30);
  EXPECT_EQ(lastPress.awareness, DPI_AWARENESS_CONTEXT_UNAWARE);

  lastPress = {};
  DPI_AWARENESS_CONTEXT before = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  SendMessageA(w, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
  EXPECT_EQ(lastPress.awareness, DPI_AWARENESS_CONTEXT_UNAWARE);
  EXPECT_EQ(lastPress.cursor.x, kClientX + 40);
  // The caller's own context is back after the call.
  EXPECT_EQ(GetThreadDpiAwarenessContext(), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  SetThreadDpiAwarenessContext(before);
  d.key(VK_F4, testing::ModAlt);
}

TEST(DisplayScale, ScalesFromTheEnvironment) {
  struct Case {
    const char* value;
    std::vector<int> scales;
  };
  const Case cases[] = {
      {"150", {150}},       {"100,150", {100, 150}}, {"100,125,150,200", {100, 125, 150, 200}},
      {"", {100}},          {"99", {100}},           {"501", {100}},
      {"150,", {100}},      {"150x", {100}},         {"100,100,100,100,100", {100}},
      {"-150", {100}},      {"1e3", {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("TINTWELL_DPI_SCALE", c.value, 1);
    EXPECT_EQ(display::headless::HeadlessBackend::defaultScales(), c.scales);
  }
  unsetenv("TINTWELL_DPI_SCALE");
  EXPECT_EQ(display::headless::HeadlessBackend::defaultScales(), std::vector<int>{100});
  // Two monitors from the environment are two screens side by side.
  setenv("TINTWELL_DPI_SCALE", "100,150", 1);
  display::headless::HeadlessBackend twoMonitors(Size{800, 600});
  unsetenv("TINTWELL_DPI_SCALE");
  EXPECT_EQ(twoMonitors.screenSize(), (Size{1600, 600}));
  EXPECT_EQ(twoMonitors.monitors(),
            (std::vector<Monitor>{{Rect{0, 0, 800, 600}, 100}, {Rect{800, 0, 1600, 600}, 150}}));
}

}  // namespace
}  // namespace tw::test
