// Creating and destroying windows: the messages and their order, the frame's
// geometry, and ending the program by the close box.
#include <gtest/gtest.h>

#include "test_program.h"

namespace tw::test {
namespace {

HWND child;

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("child", msg);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("main", msg);
  if (msg == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int lifecycleMain() {
  registerTestClass("LifeMain", mainProc);
  registerTestClass("LifeChild", childProc);
  HWND main = createPanelWindow("LifeMain");
  child = CreateWindowExA(0, "LifeChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, main,
                          reinterpret_cast<HMENU>(42), nullptr, nullptr);
  GetSystemMenu(main, FALSE);  // the window's own copy, to be freed with it
  ShowWindow(main, SW_SHOWDEFAULT);
  UpdateWindow(main);
  return runMessageLoop();
}

TEST(WindowLifecycle, CreationAndDestructionMessagesComeInWindowsOrder) {
  testing::Driver d;
  d.start(lifecycleMain);
  EXPECT_EQ(logged({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                    WM_PARENTNOTIFY}),
            (std::vector<std::string>{"main WM_GETMINMAXINFO", "main WM_NCCREATE",
                                      "main WM_NCCALCSIZE", "main WM_CREATE", "main WM_SIZE",
                                      "main WM_MOVE", "child WM_NCCREATE", "child WM_NCCALCSIZE",
                                      "child WM_CREATE", "child WM_SIZE", "child WM_MOVE",
                                      "main WM_PARENTNOTIFY"}));
  EXPECT_EQ(GetDlgItem(d.findWindow("LifeMain"), 42), child);
  EXPECT_EQ(GetDlgCtrlID(child), 42);

  messageLog.clear();
  d.click(kCloseX, kCloseY);
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.exitCode(), 7u);
  EXPECT_EQ(logged({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{"main WM_SYSCOMMAND", "main WM_CLOSE", "main WM_DESTROY",
                                      "child WM_DESTROY", "child WM_NCDESTROY",
                                      "main WM_NCDESTROY"}));
  EXPECT_FALSE(IsWindow(child));
  // Nothing of any kind outlives the program: windows, DCs, menus...
  for (size_t k = 1; k < static_cast<size_t>(HandleKind::Count); ++k)
    EXPECT_EQ(d.liveObjects(static_cast<HandleKind>(k)), 0u) << handleKindName(static_cast<HandleKind>(k));
}

TEST(WindowLifecycle, PanelFrameLeavesA190By106ClientArea) {
  testing::Driver d;
  d.start([] {
    registerTestClass("Geo", DefWindowProcA);
    HWND w = createPanelWindow("Geo");
    ShowWindow(w, SW_SHOW);
    return runMessageLoop();
  });
  HWND w = d.findWindow("Geo");
  ASSERT_TRUE(w);
  RECT client, outer;
  GetClientRect(w, &client);
  GetWindowRect(w, &outer);
  EXPECT_EQ(client.right, 190);
  EXPECT_EQ(client.bottom, 106 + 19);  // no menu: the menu bar's 19 rows are client
  EXPECT_EQ(outer.left, kPanelX);
  EXPECT_EQ(outer.bottom - outer.top, kPanelH);
  POINT o = d.clientOrigin(w);
  EXPECT_EQ(o.x, kClientX);
  EXPECT_EQ(o.y, clientY(false));
  RECT adjusted{0, 0, 190, 106};
  AdjustWindowRectEx(&adjusted, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, TRUE, WS_EX_TOPMOST);
  EXPECT_EQ(adjusted.right - adjusted.left, kPanelW);
  EXPECT_EQ(adjusted.bottom - adjusted.top, kPanelH);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 19);
  EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 3);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  // What the desktop shows is the panel: the client area in the class's
  // COLOR_ACTIVEBORDER, the caption in COLOR_ACTIVECAPTION.
  EXPECT_EQ(testing::toColorref(d.screenPixel(kClientX + 100, clientY(false) + 50)),
            GetSysColor(COLOR_ACTIVEBORDER));
  EXPECT_EQ(testing::toColorref(d.screenPixel(kPanelX + 100, kPanelY + 10)),
            GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(d.windowText(w), "Panel");
}

LRESULT CALLBACK refuseCreate(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("refuse", msg);
  if (msg == WM_CREATE) return -1;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(WindowLifecycle, CreateReturningMinusOneFailsTheCreation) {
  testing::Driver d;
  HWND got = reinterpret_cast<HWND>(1);
  d.start([&] {
    registerTestClass("Refuse", refuseCreate);
    got = createPanelWindow("Refuse");
    return 0;
  });
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(logged({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{"refuse WM_CREATE", "refuse WM_DESTROY", "refuse WM_NCDESTROY"}));
  EXPECT_EQ(d.liveObjects(HandleKind::Window), 0u);
}

TEST(WindowLifecycle, BadHandlesAndParametersFailAsWindowsDoes) {
  testing::Driver d;
  d.start([] {
    registerTestClass("Bad", DefWindowProcA);
    HWND w = createPanelWindow("Bad");
    DestroyWindow(w);  // now a stale handle
    HWND stale = w;
    RECT r;
    POINT p{};
    PAINTSTRUCT ps;
    char buf[8] = "x";

    struct Case {
      const char* what;
      bool ok;
      DWORD error;
    };
    SetLastError(0);
    std::vector<Case> cases;
    auto check = [&](const char* what, bool failed, DWORD want) {
      cases.push_back({what, failed, want});
      EXPECT_TRUE(failed) << what;
      if (want) {
        EXPECT_EQ(GetLastError(), want) << what;
      }
      SetLastError(0);
    };
    check("DestroyWindow", !DestroyWindow(stale), ERROR_INVALID_WINDOW_HANDLE);
    check("GetClientRect", !GetClientRect(stale, &r), ERROR_INVALID_WINDOW_HANDLE);
    check("ClientToScreen", !ClientToScreen(stale, &p), ERROR_INVALID_WINDOW_HANDLE);
    check("ShowWindow", !ShowWindow(stale, SW_SHOW), ERROR_INVALID_WINDOW_HANDLE);
    check("SendMessageA", SendMessageA(stale, WM_GETTEXTLENGTH, 0, 0) == 0, ERROR_INVALID_WINDOW_HANDLE);
    check("PostMessageA", !PostMessageA(stale, WM_USER, 0, 0), ERROR_INVALID_WINDOW_HANDLE);
    check("GetWindowTextA", GetWindowTextA(stale, buf, sizeof buf) == 0 && buf[0] == 0,
          ERROR_INVALID_WINDOW_HANDLE);
    check("BeginPaint", BeginPaint(stale, &ps) == nullptr, ERROR_INVALID_WINDOW_HANDLE);
    check("GetDC", GetDC(stale) == nullptr, ERROR_INVALID_WINDOW_HANDLE);
    check("SetFocus", SetFocus(stale) == nullptr, ERROR_INVALID_WINDOW_HANDLE);
    check("SetCapture", SetCapture(stale) == nullptr, ERROR_INVALID_WINDOW_HANDLE);
    check("IsWindow", !IsWindow(stale), 0);
    // A device context is not a window.
    HDC dc = GetDC(nullptr);
    check("GetParent(hdc)", GetParent(reinterpret_cast<HWND>(dc)) == nullptr, ERROR_INVALID_WINDOW_HANDLE);
    ReleaseDC(nullptr, dc);
    check("unknown class", CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr,
                                           nullptr, nullptr) == nullptr,
          ERROR_CANNOT_FIND_WND_CLASS);
    check("child without parent",
          CreateWindowExA(0, "Bad", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr) == nullptr,
          ERROR_TLW_WITH_WSCHILD);
    check("class twice", registerTestClass("bad", DefWindowProcA) == 0, ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSEXA wrongSize{};
    wrongSize.cbSize = 12;
    wrongSize.lpfnWndProc = DefWindowProcA;
    wrongSize.lpszClassName = "Other";
    check("cbSize", RegisterClassExA(&wrongSize) == 0, ERROR_INVALID_PARAMETER);
    check("GetMenuItemCount", GetMenuItemCount(reinterpret_cast<HMENU>(dc)) == -1,
          ERROR_INVALID_MENU_HANDLE);
    check("SetClipboardData closed", SetClipboardData(CF_TEXT, nullptr) == nullptr,
          ERROR_CLIPBOARD_NOT_OPEN);
    return static_cast<int>(cases.size());
  });
  EXPECT_TRUE(d.finished());
  EXPECT_GT(d.exitCode(), 0u);
  EXPECT_EQ(d.liveObjects(HandleKind::DeviceContext), 0u);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

LONG maxTrackAsked;  // what WM_GETMINMAXINFO answers for both sides; 0: the default

LRESULT CALLBACK sizeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETMINMAXINFO && maxTrackAsked) {
    auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
    mmi->ptMaxTrackSize = {maxTrackAsked, maxTrackAsked};
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Any size the API takes gives either a window no larger than the screen
// and its frame (the maximum tracking size), or a clean failure; none of
// them aborts or allocates what no screen shows. Positions and sizes stay
// in the window manager's 16-bit range, so no edge overflows.
TEST(WindowLifecycle, AnySizeIsLimitedOrRefusedCleanly) {
  testing::Driver d;  // 1024x768: the tracking limit is 1036x780
  struct Case {
    const char* what;
    DWORD style;
    int x, y, cx, cy;
    LONG maxTrack;
    bool created;
    RECT want;  // the window rectangle, when created
  } cases[] = {
      {"popup of 32767 squared", WS_POPUP, 0, 0, 32767, 32767, 0, true, {0, 0, 1036, 780}},
      {"overlapped of INT_MAX", WS_OVERLAPPED, 10, 20, INT32_MAX, INT32_MAX, 0, true, {10, 20, 1046, 800}},
      {"at the far end of int", WS_POPUP, INT32_MAX, INT32_MIN, 50, 40, 0, true, {32767, -32768, 32817, -32728}},
      {"negative size", WS_POPUP, 5, 5, -100, INT32_MIN, 0, true, {5, 5, 5, 5}},
      {"tracking size raised in reach", WS_POPUP, 0, 0, 2000, 1500, 4000, true, {0, 0, 2000, 1500}},
      {"tracking size raised past surfaces", WS_POPUP, 0, 0, 32767, 32767, 32767, false, {}},
  };
  std::vector<std::pair<HWND, DWORD>> got;
  d.start([&] {
    registerTestClass("Sized", sizeProc);
    for (const Case& c : cases) {
      maxTrackAsked = c.maxTrack;
      SetLastError(0);
      HWND w = CreateWindowExA(0, "Sized", "", c.style | WS_VISIBLE, c.x, c.y, c.cx, c.cy, nullptr, nullptr,
                               nullptr, nullptr);
      got.push_back({w, GetLastError()});
    }
    maxTrackAsked = 0;
    return 0;
  });
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    auto [w, error] = got[i];
    if (!cases[i].created) {
      EXPECT_EQ(w, nullptr);
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
      continue;
    }
    ASSERT_NE(w, nullptr);
    RECT r = d.windowRect(w);
    EXPECT_EQ(r.left, cases[i].want.left);
    EXPECT_EQ(r.top, cases[i].want.top);
    EXPECT_EQ(r.right, cases[i].want.right);
    EXPECT_EQ(r.bottom, cases[i].want.bottom);
  }
  EXPECT_EQ(d.liveObjects(HandleKind::Window), std::size(cases) - 1) << "the refused one is gone";
}

// Resizing follows the same limit; a size whose surface the layer would not
// make leaves the window as it was.
TEST(WindowLifecycle, MovingAndSizingKeepTheLimit) {
  testing::Driver d;
  std::vector<RECT> seen;
  d.start([&] {
    registerTestClass("Resized", sizeProc);
    HWND w = createPanelWindow("Resized");
    RECT r;
    MoveWindow(w, INT32_MIN, 10, INT32_MAX, 1 << 30, TRUE);
    GetWindowRect(w, &r);
    seen.push_back(r);
    SetWindowPos(w, nullptr, 0, 0, 20000, 20000, SWP_NOMOVE | SWP_NOZORDER);
    maxTrackAsked = 32767;
    SetWindowPos(w, nullptr, 0, 0, 30000, 30000, SWP_NOMOVE | SWP_NOZORDER);
    maxTrackAsked = 0;
    GetWindowRect(w, &r);
    seen.push_back(r);
    return 0;
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].left, -32768);
  EXPECT_EQ(seen[0].right - seen[0].left, 1036);
  EXPECT_EQ(seen[0].bottom - seen[0].top, 780);
  EXPECT_EQ(seen[1].right - seen[1].left, 1036);
  EXPECT_EQ(seen[1].bottom - seen[1].top, 780);
}

}  // namespace
}  // namespace tw::test
