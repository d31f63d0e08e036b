// The menu bar and its popups, by mouse and by keyboard, and the frame's
// ways out: Alt+F4 and the system menu.
#include <gtest/gtest.h>

#include "panel_program.h"

namespace tw::test {
namespace {

// Screen points of the panel's menu bar and of the File popup's items.
constexpr int kBarY = kPanelY + 3 + 19 + 9;
constexpr int kFileX = kPanelX + 3 + 8;
constexpr int kPopupTop = kPanelY + 3 + 19 + 19;  // the popup opens under the bar
constexpr int kItemX = kPanelX + 40;
inline int itemY(int row, int separatorsAbove) { return kPopupTop + 3 + 18 * row + 8 * separatorsAbove + 9; }

TEST(Menu, MouseOpensFileAndChoosesExit) {
  testing::Driver d;
  d.start(panelMain);
  ASSERT_FALSE(d.finished());
  d.click(kFileX, kBarY);
  // The popup is a window of its own, above the topmost panel.
  auto windows = d.backend().windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows.back().role, display::WindowRole::Popup);
  EXPECT_EQ(windows.back().frame.top, kPopupTop);
  // The item under the pointer is highlighted; the separator never is.
  d.movePointer(kItemX, itemY(1, 1));
  EXPECT_EQ(testing::toColorref(d.screenPixel(kItemX + 30, itemY(1, 1))), GetSysColor(COLOR_HIGHLIGHT));
  d.screenshot(TW_BINARY_DIR "/menu_open.png");
  d.click(kItemX, itemY(0, 0) + 13);  // on the separator: nothing
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(d.backend().windows().size(), 2u);
  d.click(kItemX, itemY(1, 1));
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(105, 0)}));
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.exitCode(), 0u);
}

TEST(Menu, ClickOutsideClosesWithoutCommand) {
  testing::Driver d;
  d.start(panelMain);
  d.click(kFileX, kBarY);
  ASSERT_EQ(d.backend().windows().size(), 2u);
  d.click(900, 700);
  EXPECT_EQ(d.backend().windows().size(), 1u);
  EXPECT_TRUE(commands.empty());
  // The program is still answering: the next click on the bar opens it again.
  d.click(kFileX, kBarY);
  EXPECT_EQ(d.backend().windows().size(), 2u);
}

TEST(Menu, KeyboardAltArrowsEnterAndMnemonics) {
  testing::Driver d;
  d.start(panelMain);
  // Alt alone selects the bar; Down opens File at its first item; Down skips
  // the separator; Enter chooses Exit... but first Esc twice backs out.
  d.keyDown(VK_MENU);
  d.keyUp(VK_MENU);
  d.key(VK_DOWN);
  ASSERT_EQ(d.backend().windows().size(), 2u);
  d.key(VK_ESCAPE);
  EXPECT_EQ(d.backend().windows().size(), 1u);
  d.key(VK_ESCAPE);
  // Out of the menu, keys reach the window again.
  messageLog.clear();
  d.key(VK_LEFT);
  EXPECT_EQ(logged({WM_KEYDOWN}), (std::vector<std::string>{"main WM_KEYDOWN"}));

  // Alt+H opens Help; its mnemonic A chooses About, a menu command (high word 0).
  d.key('H', testing::ModAlt);
  ASSERT_EQ(d.backend().windows().size(), 2u);
  d.key('A');
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(104, 0)}));
  EXPECT_EQ(d.backend().windows().size(), 1u);

  // F10, Right to Help, Left back to File, Down, Down, Enter: Exit.
  d.key(VK_F10);
  d.key(VK_RIGHT);
  d.key(VK_LEFT);
  d.key(VK_DOWN);
  d.key(VK_DOWN);
  d.key(VK_RETURN);
  EXPECT_EQ(commands.back(), MAKEWPARAM(105, 0));
  EXPECT_TRUE(d.finished());
}

TEST(Menu, AltWithAnUnknownMnemonicBeeps) {
  testing::Driver d;
  d.start(panelMain);
  d.key('Q', testing::ModAlt);
  EXPECT_EQ(d.beeps(), 1);
  EXPECT_EQ(d.backend().windows().size(), 1u);
  EXPECT_FALSE(d.finished());
}

TEST(Menu, AltF4AndTheSystemMenuCloseThePanel) {
  {
    testing::Driver d;
    d.start(panelMain);
    d.key(VK_F4, testing::ModAlt);
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(logged({WM_CLOSE}), (std::vector<std::string>{"main WM_CLOSE"}));
  }
}

TEST(Menu, SystemMenuByClickOnTheIcon) {
  testing::Driver d;
  d.start(panelMain);
  d.click(kPanelX + 8, kPanelY + 10);
  auto windows = d.backend().windows();
  ASSERT_EQ(windows.size(), 2u);
  const Rect popup = windows.back().frame;
  // Restore (grey), Move, Minimize, separator, Close.
  d.click(popup.left + 30, popup.top + 3 + 18 * 3 + 8 + 9);
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(logged({WM_CLOSE}), (std::vector<std::string>{"main WM_CLOSE"}));
}

TEST(Menu, DoubleClickOnTheIconCloses) {
  testing::Driver d;
  d.start(panelMain);
  d.doubleClick(kPanelX + 8, kPanelY + 10);
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(logged({WM_CLOSE}), (std::vector<std::string>{"main WM_CLOSE"}));
}

TEST(Menu, AltSpaceOpensTheSystemMenuAndMinimizeMinimizes) {
  testing::Driver d;
  d.start(panelMain);
  d.key(VK_SPACE, testing::ModAlt);
  ASSERT_EQ(d.backend().windows().size(), 2u);
  d.key('N');  // Mi&nimize
  HWND w = d.findWindow("PANEL");
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(d.backend().windows().front().minimized);
  EXPECT_FALSE(d.finished());
}

TEST(Menu, MinimizeBoxMinimizes) {
  testing::Driver d;
  d.start(panelMain);
  // The minimize box sits left of the greyed maximize box, left of the close box.
  d.click(kCloseX - 18 - 16, kCloseY);
  EXPECT_TRUE(IsIconic(d.findWindow("PANEL")));
  EXPECT_EQ(logged({WM_SIZE}).back(), "main WM_SIZE");
}

}  // namespace
}  // namespace tw::test
