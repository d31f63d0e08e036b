// MessageBoxA: its own modal dialog, sized to the text and centred on the
// screen, closed by OK, Enter, Esc and the close box.
#include <gtest/gtest.h>

#include "support.h"
#include "user/frame_theme.h"

namespace controls_test {
namespace {

using tw::testing::Driver;

HWND host;
const char* boxText = "Error opening file";
UINT boxType = MB_OK;
bool withOwner = true;
std::atomic<int> boxResult{-2};

int messageBoxProgram() {
  host = createHost();
  boxResult = MessageBoxA(withOwner ? host : nullptr, boxText, "area.bmp", boxType);
  return runLoop();
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void open(const char* text, UINT type, bool owned) {
    boxText = text;
    boxType = type;
    withOwner = owned;
    d.start(messageBoxProgram);
    box = d.findWindow("#32770", "area.bmp");
    ASSERT_NE(box, nullptr);
  }
  void clickButton(int id) {
    RECT r = d.windowRect(GetDlgItem(box, id));
    d.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void clickCloseBox() {
    RECT r = d.windowRect(box);
    auto f = tw::user::FrameTheme::layout(static_cast<DWORD>(GetWindowLongA(box, GWL_STYLE)),
                                          static_cast<DWORD>(GetWindowLongA(box, GWL_EXSTYLE)), false,
                                          {r.right - r.left, r.bottom - r.top});
    d.click(r.left + (f.closeBox.left + f.closeBox.right) / 2, r.top + (f.closeBox.top + f.closeBox.bottom) / 2);
  }
  Driver d;
  HWND box = nullptr;
};

TEST_F(MessageBoxTest, ShowsTheTextUnderTheCaptionCentredAndSizedToTheText) {
  open("Error opening file", MB_OK, false);
  RECT r = d.windowRect(box);
  EXPECT_NEAR((r.left + r.right) / 2, 512, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 384, 1);
  EXPECT_EQ(d.windowText(GetDlgItem(box, IDOK)), "OK");
  EXPECT_EQ(d.focus(), GetDlgItem(box, IDOK));
  keepScreenshot(d, "message-box");
  d.key(VK_RETURN);
  EXPECT_EQ(boxResult, IDOK);
}

TEST_F(MessageBoxTest, ALongerTextMakesAWiderBox) {
  open("Error Writing file: the disk is full and nothing more could be written", MB_OK, true);
  RECT r = d.windowRect(box);
  HWND label = nullptr;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (d.windowText(c).rfind("Error Writing", 0) == 0) label = c;
  ASSERT_NE(label, nullptr);
  RECT text = d.windowRect(label);
  EXPECT_GT(text.right - text.left, 200) << "one line, as wide as the text";
  EXPECT_GT(r.right - r.left, text.right - text.left);
  EXPECT_GE(text.left - r.left, 12);
  EXPECT_GE(r.right - text.right, 12);
  EXPECT_FALSE(IsWindowEnabled(host)) << "the owner waits for the box";
  clickButton(IDOK);
  EXPECT_EQ(boxResult, IDOK);
  EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(MessageBoxTest, AnOkBoxClosesOnEscapeAndOnItsCloseBoxWithIdOk) {
  open("Error opening file", MB_OK, true);
  d.typeText("xy");
  EXPECT_EQ(boxResult, -2) << "other keys do nothing";
  d.key(VK_ESCAPE);
  EXPECT_EQ(boxResult, IDOK);
}

TEST_F(MessageBoxTest, TheCloseBoxGivesIdOk) {
  open("Error opening file", MB_OK, true);
  clickCloseBox();
  EXPECT_EQ(boxResult, IDOK);
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(d.activeWindow(), host);
}

TEST_F(MessageBoxTest, AYesNoBoxIgnoresEscapeAndReturnsTheButtonPressed) {
  open("Replace it?", MB_YESNO, true);
  EXPECT_EQ(d.focus(), GetDlgItem(box, IDYES));
  d.key(VK_ESCAPE);
  EXPECT_EQ(boxResult, -2);
  clickButton(IDNO);
  EXPECT_EQ(boxResult, IDNO);
}

}  // namespace
}  // namespace controls_test
