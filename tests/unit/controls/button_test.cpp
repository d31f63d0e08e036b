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

}  // namespace
}  // namespace controls_test
