// Input through the hardware: capture with coordinates outside the client
// area, focus on click, the cursor, key messages and their characters, and
// a disabled owner.
#include <gtest/gtest.h>

#include "panel_program.h"

namespace tw::test {
namespace {

std::vector<std::pair<UINT, LPARAM>> mouse;  // what the capturing window got
std::vector<std::pair<UINT, WPARAM>> keys;   // key and character messages, with wParam
std::vector<LPARAM> keyParams;

LRESULT CALLBACK captureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("main", msg);
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      mouse.push_back({msg, lp});
      return 0;
    case WM_MOUSEMOVE:
      mouse.push_back({msg, lp});
      return 0;
    case WM_LBUTTONUP:
      mouse.push_back({msg, lp});
      ReleaseCapture();
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
      keys.push_back({msg, wp});
      keyParams.push_back(lp);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int captureMain() {
  registerTestClass("Capture", captureProc);
  HWND w = createPanelWindow("Capture");
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  return runMessageLoop();
}

TEST(Input, CapturedPointerReportsNegativeClientCoordinates) {
  testing::Driver d;
  d.start(captureMain);
  HWND w = d.findWindow("Capture");
  const int cx = kClientX, cy = clientY(false);
  d.movePointer(cx + 5, cy + 6);
  d.press();
  EXPECT_EQ(d.capture(), w);
  EXPECT_NE(d.backend().grabWindow(), 0u);
  messageLog.clear();
  d.movePointer(10, 20);  // far up and left of the window
  d.release();
  ASSERT_EQ(mouse.size(), 4u);
  EXPECT_EQ(mouse[0].second, MAKELPARAM(5, 6));
  EXPECT_EQ(mouse[2].first, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(GET_X_LPARAM(mouse[2].second), 10 - cx);
  EXPECT_EQ(GET_Y_LPARAM(mouse[2].second), 20 - cy);
  EXPECT_EQ(LOWORD(mouse[2].second), static_cast<WORD>(10 - cx));  // 16-bit two's complement
  EXPECT_EQ(mouse[3].first, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(GET_X_LPARAM(mouse[3].second), 10 - cx);
  // While captured no WM_SETCURSOR was sent; the release ended the capture.
  EXPECT_TRUE(logged({WM_SETCURSOR}).empty());
  EXPECT_EQ(logged({WM_CAPTURECHANGED}), (std::vector<std::string>{"main WM_CAPTURECHANGED"}));
  EXPECT_EQ(d.capture(), nullptr);
  EXPECT_EQ(d.backend().grabWindow(), 0u);
}

TEST(Input, LostGrabEndsTheCaptureWithoutARelease) {
  testing::Driver d;
  d.start(captureMain);
  d.movePointer(kClientX + 5, clientY(false) + 6);
  d.press();
  ASSERT_TRUE(d.capture());
  d.backend().stealGrab();
  d.waitIdle();
  EXPECT_EQ(d.capture(), nullptr);
  EXPECT_EQ(logged({WM_CAPTURECHANGED}).size(), 1u);
  d.release();  // the button comes up over the window, uncaptured
  EXPECT_EQ(mouse.back().first, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(mouse.back().second, MAKELPARAM(5, 6));
}

TEST(Input, KeysCarryRepeatTransitionAndTheirCharacters) {
  testing::Driver d;
  d.start(captureMain);
  d.typeText("aB/");
  d.keyDown('Q', 'q');
  d.keyDown('Q', 'q');  // held: a repeat
  d.keyUp('Q');
  d.key('A', testing::ModControl);
  std::vector<WPARAM> chars;
  for (auto& k : keys)
    if (k.first == WM_CHAR) chars.push_back(k.second);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'B', '/', 'q', 'q', 0x01}));
  // The Q presses: repeat count 1, the second with the previous-state bit;
  // the release with previous state and transition.
  std::vector<LPARAM> q;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].second == 'Q' && keys[i].first != WM_CHAR) q.push_back(keyParams[i]);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0] & 0xFFFF, 1);
  EXPECT_EQ((q[0] >> 30) & 3, 0);
  EXPECT_EQ((q[1] >> 30) & 3, 1);
  EXPECT_EQ((q[2] >> 30) & 3, 3);
  EXPECT_NE((q[0] >> 16) & 0xFF, 0);  // a scan code
  // Alt with a key: WM_SYSKEYDOWN with the context bit, and WM_SYSCHAR.
  keys.clear();
  keyParams.clear();
  d.key(VK_OEM_2, testing::ModAlt);
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0], (std::pair<UINT, WPARAM>{WM_SYSKEYDOWN, VK_MENU}));
  EXPECT_EQ(keys[1], (std::pair<UINT, WPARAM>{WM_SYSKEYDOWN, VK_OEM_2}));
  EXPECT_NE(keyParams[1] & (1 << 29), 0);
  EXPECT_EQ(keys[2], (std::pair<UINT, WPARAM>{WM_SYSCHAR, '/'}));
}

// A character beyond ASCII reaches an ANSI window as Windows gives one of a
// multibyte code page: a WM_CHAR per byte of its UTF-8, lead byte first,
// all with the key's lParam.
TEST(Input, ACharacterBeyondAsciiComesAsOneCharacterMessagePerByte) {
  testing::Driver d;
  d.start(captureMain);
  struct Case {
    uint32_t vk, ch;
    std::vector<WPARAM> bytes;
  };
  const Case cases[] = {
      {'A', 'a', {'a'}},
      {VK_OEM_1, 0xFC, {0xC3, 0xBC}},                         // ü on a German keyboard
      {VK_PACKET, 0x20AC, {0xE2, 0x82, 0xAC}},                // €
      {VK_PACKET, 0x1F600, {0xF0, 0x9F, 0x98, 0x80}},         // beyond the BMP
      {VK_PACKET, 0xD800, {}},                                 // a surrogate is no character
  };
  for (const Case& c : cases) {
    keys.clear();
    keyParams.clear();
    d.keyDown(c.vk, c.ch);
    d.keyUp(c.vk);
    std::vector<WPARAM> chars;
    LPARAM down = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].first == WM_KEYDOWN) down = keyParams[i];
      if (keys[i].first != WM_CHAR) continue;
      chars.push_back(keys[i].second);
      EXPECT_EQ(keyParams[i], down) << std::hex << c.ch;
    }
    EXPECT_EQ(chars, c.bytes) << std::hex << c.ch;
  }
}

TEST(Input, ClickOnAFieldFocusesItAndKeysFollowTheFocus) {
  testing::Driver d;
  d.start(panelMain);
  HWND main = d.findWindow("PANEL");
  EXPECT_EQ(d.activeWindow(), main);
  EXPECT_EQ(d.focus(), main);
  messageLog.clear();
  POINT f = d.clientOrigin(panelField);
  d.click(f.x + 3, f.y + 3);
  EXPECT_EQ(d.focus(), panelField);
  EXPECT_EQ(logged({WM_KILLFOCUS, WM_SETFOCUS}),
            (std::vector<std::string>{"main WM_KILLFOCUS", "field WM_SETFOCUS"}));
  messageLog.clear();
  d.key('Z');
  EXPECT_EQ(logged({WM_KEYDOWN, WM_CHAR}), (std::vector<std::string>{"field WM_KEYDOWN", "field WM_CHAR"}));
  // Over the client area the class cursor is set through WM_SETCURSOR.
  d.movePointer(kClientX + 150, clientY(true) + 80);
  EXPECT_EQ(d.cursor(), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_TRUE(d.backend().cursorImage().has_value());
}

TEST(Input, SetCursorPosMovesThePointer) {
  testing::Driver d;
  d.start([] {
    SetCursorPos(-5, 40);
    POINT p;
    GetCursorPos(&p);
    return p.x == -5 && p.y == 40 ? 0 : 1;
  });
  EXPECT_EQ(d.exitCode(), 0u);
  EXPECT_EQ(d.pointer(), (Point{-5, 40}));
}

bool ownerDisabled;
LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("owner", msg);
  if (msg == WM_KEYDOWN && wp == 'D') {
    // A modal dialog's way: the owner is disabled while an owned window runs.
    EnableWindow(hwnd, FALSE);
    HWND dlg = CreateWindowExA(0, "Owned", "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 600, 300,
                               150, 100, hwnd, nullptr, nullptr, nullptr);
    ShowWindow(dlg, SW_SHOW);
    ownerDisabled = true;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(Input, ClickOnADisabledOwnerBeepsAndActivatesItsDialog) {
  testing::Driver d;
  d.start([] {
    registerTestClass("Owner", ownerProc);
    registerTestClass("Owned", DefWindowProcA);
    HWND w = createPanelWindow("Owner");
    ShowWindow(w, SW_SHOW);
    return runMessageLoop();
  });
  d.key('D');
  ASSERT_TRUE(ownerDisabled);
  HWND dlg = d.findWindow("Owned");
  // The dialog of a topmost window is above it.
  auto stack = d.backend().windows();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack.back().title, "Dialog");
  messageLog.clear();
  d.click(kClientX + 20, clientY(false) + 20);
  EXPECT_EQ(d.beeps(), 1);
  EXPECT_TRUE(logged({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  EXPECT_EQ(d.activeWindow(), dlg);
}

}  // namespace
}  // namespace tw::test
