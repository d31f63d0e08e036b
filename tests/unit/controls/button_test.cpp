// Push buttons: a click is a press and a release over the button, the
// pushed look while held, the keyboard, and the panel's flat bitmap buttons.
#include <gtest/gtest.h>

#include "support.h"

namespace controls_test {
namespace {

using tw::testing::Driver;

HWND host, push, flat;
constexpr int kPushId = 301, kFlatId = 302;
constexpr uint32_t kRed = 0xFF0000, kFace = 0xC0C0C0, kBlack = 0x000000, kWhite = 0xFFFFFF;

int buttonProgram() {
  host = createHost();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  push = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 75, 23, host,
                         reinterpret_cast<HMENU>(kPushId), instance, nullptr);
  SendMessageA(push, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  flat = CreateWindowExA(0, "BUTTON", "+", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_BITMAP, 100, 10, 17, 17, host,
                         reinterpret_cast<HMENU>(kFlatId), instance, nullptr);
  // A 13 x 13 picture, like the panel's copy bitmap, all red.
  HDC screen = GetDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen, 13, 13);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, picture);
  RECT all{0, 0, 13, 13};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, red);
  DeleteObject(red);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  SendMessageA(flat, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
  return runLoop();
}

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d.start(buttonProgram);
    hostLog().take();
  }
  std::vector<Notification> clicks() {
    std::vector<Notification> out;
    for (const Notification& n : hostLog().take())
      if (n.code == BN_CLICKED) out.push_back(n);
    return out;
  }
  Driver d;
};

TEST_F(ButtonTest, AClickIsAPressAndAReleaseOverTheButton) {
  RECT r = d.windowRect(push);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  d.click(cx, cy);
  std::vector<Notification> got = clicks();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, kPushId);
  EXPECT_EQ(got[0].from, push);
  EXPECT_EQ(d.focus(), push);

  // Raised: white at the outer top-left; pushed: the black frame there.
  EXPECT_EQ(d.screenPixel(r.left, r.top), kWhite);
  d.movePointer(cx, cy);
  d.press();
  EXPECT_EQ(d.screenPixel(r.left, r.top), kBlack);
  keepScreenshot(d, "button-held");
  d.movePointer(r.right + 20, cy);
  EXPECT_EQ(d.screenPixel(r.left, r.top), kWhite) << "springs back once the pointer leaves";
  d.release();
  EXPECT_TRUE(clicks().empty()) << "released outside: no click";

  // Leaving and coming back before the release still clicks.
  d.movePointer(cx, cy);
  d.press();
  d.movePointer(r.right + 20, cy);
  d.movePointer(cx, cy);
  d.release();
  EXPECT_EQ(clicks().size(), 1u);
}

TEST_F(ButtonTest, SpaceAndBmClickClickTheFocusedButton) {
  RECT r = d.windowRect(push);
  d.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  clicks();
  d.keyDown(VK_SPACE, ' ');
  EXPECT_EQ(d.screenPixel(r.left, r.top), kBlack);
  EXPECT_TRUE(clicks().empty()) << "the click comes with the release";
  d.keyUp(VK_SPACE);
  EXPECT_EQ(clicks().size(), 1u);

  SendMessageA(flat, BM_CLICK, 0, 0);
  d.waitIdle();
  std::vector<Notification> got = clicks();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, kFlatId);
}

TEST_F(ButtonTest, FlatBitmapButtonCentresItsPictureAndShiftsItWhilePushed) {
  RECT r = d.windowRect(flat);
  ASSERT_EQ(r.right - r.left, 17);
  EXPECT_EQ(d.screenPixel(r.left, r.top), kBlack) << "a one-pixel flat frame";
  EXPECT_EQ(d.screenPixel(r.left + 1, r.top + 1), kFace);
  EXPECT_EQ(d.screenPixel(r.left + 2, r.top + 2), kRed);
  EXPECT_EQ(d.screenPixel(r.left + 14, r.top + 14), kRed);
  EXPECT_EQ(d.screenPixel(r.left + 15, r.top + 15), kFace);
  keepScreenshot(d, "buttons");

  d.movePointer(r.left + 8, r.top + 8);
  d.press();
  // (The button has the focus now; its dotted focus rectangle runs three
  // pixels inside the edge, over the picture.)
  EXPECT_EQ(d.screenPixel(r.left + 2, r.top + 2), kFace);
  EXPECT_EQ(d.screenPixel(r.left + 4, r.top + 4), kRed);
  EXPECT_EQ(d.screenPixel(r.left + 15, r.top + 15), kRed);
  keepScreenshot(d, "buttons-pushed");
  d.release();
  EXPECT_EQ(d.screenPixel(r.left + 2, r.top + 2), kRed);
}

// A host that can paint over its children and change what a button is drawn
// from, one key each: a parent without WS_CLIPCHILDREN repaints them with
// itself, and each must come back as its inputs now say.
HWND memoFlat;
HBITMAP memoPicture;
bool memoCover = false;

void fillPicture(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, memoPicture);
  RECT all{0, 0, 13, 13};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(mem, &all, brush);
  DeleteObject(brush);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

LRESULT CALLBACK memoHostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (memoCover) {  // once
        RECT all;
        GetClientRect(hwnd, &all);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        memoCover = false;
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN: {
      INT face = COLOR_3DFACE;
      static COLORREF usual = GetSysColor(COLOR_3DFACE);
      COLORREF green = RGB(0, 128, 0);
      switch (wParam) {
        case 'C': memoCover = true; break;
        case 'B': fillPicture(RGB(0, 0, 255)); break;
        case 'F': SetSysColors(1, &face, &green); break;
        case 'G': SetSysColors(1, &face, &usual); break;
        case 'D': EnableWindow(memoFlat, FALSE); break;
      }
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

int memoProgram() {
  tw::controls::registerAll();
  WNDCLASSA wc{};
  wc.lpfnWndProc = memoHostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "ButtonMemoHost";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "ButtonMemoHost", "Host", WS_POPUP, 400, 300, 200, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
  memoFlat = CreateWindowExA(0, "BUTTON", "+", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_BITMAP, 20, 20, 17, 17, hwnd,
                             reinterpret_cast<HMENU>(kFlatId), wc.hInstance, nullptr);
  HDC screen = GetDC(nullptr);
  memoPicture = CreateCompatibleBitmap(screen, 13, 13);
  ReleaseDC(nullptr, screen);
  fillPicture(RGB(255, 0, 0));
  SendMessageA(memoFlat, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(memoPicture));
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return runLoop();
}

TEST(ButtonRepaint, ARepaintWithItsParentShowsWhatTheButtonIsDrawnFromNow) {
  Driver d;
  d.start(memoProgram);
  const RECT r = d.windowRect(memoFlat);
  auto look = [&] {
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(d.screenPixel(x, y));
    return out;
  };
  const std::vector<uint32_t> first = look();
  ASSERT_EQ(d.screenPixel(r.left + 8, r.top + 8), kRed);
  struct Step {
    uint32_t key;
    const char* what;
    uint32_t face, picture;
    bool asFirst;  // every pixel as the first paint left it
  };
  const Step steps[] = {
      {'R', "a repaint with nothing changed", kFace, kRed, true},
      {'C', "the parent painted over it", kFace, kRed, true},
      {'R', "and a repaint after that", kFace, kRed, true},
      {'B', "the program drew into its bitmap", kFace, 0x0000FF, false},
      {'R', "a repaint with the new picture", kFace, 0x0000FF, false},
      {'F', "the face colour changed", 0x008000, 0x0000FF, false},
      {'G', "and changed back", kFace, 0x0000FF, false},
      {'D', "disabled (a bitmap looks the same)", kFace, 0x0000FF, false},
  };
  for (const Step& s : steps) {
    d.key(s.key);
    EXPECT_EQ(d.screenPixel(r.left + 1, r.top + 1), s.face) << s.what;
    EXPECT_EQ(d.screenPixel(r.left + 8, r.top + 8), s.picture) << s.what;
    EXPECT_EQ(d.screenPixel(r.left, r.top), kBlack) << s.what << ": the flat frame";
    if (s.asFirst) {
      EXPECT_EQ(look(), first) << s.what;
    }
  }
}

}  // namespace
}  // namespace controls_test
