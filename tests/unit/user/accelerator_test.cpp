// TranslateAcceleratorA in the program's loop: virtual-key and character
// entries, the modifiers exactly as pressed, and a focused child receiving
// the command in the main window's stead.
#include <gtest/gtest.h>

#include "panel_program.h"

namespace tw::test {
namespace {

TEST(Accelerators, CharacterEntriesWithAltMatchTheTypedCharacter) {
  testing::Driver d;
  d.start(panelMain);
  d.key(VK_OEM_2, testing::ModAlt);  // Alt+"/"
  d.key(VK_OEM_2, testing::ModAlt | testing::ModShift);  // Alt+"?" needs Shift
  d.key(VK_OEM_2);  // "/" alone is no accelerator
  d.key(VK_OEM_2, testing::ModControl | testing::ModAlt);  // nor Ctrl+Alt+"/"
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(104, 1), MAKEWPARAM(104, 1)}));
  // A translated key is not dispatched: no WM_SYSCHAR reached the window.
  EXPECT_TRUE(logged({WM_SYSCHAR}).empty());
  EXPECT_FALSE(d.finished());
}

TEST(Accelerators, VirtualKeyEntriesNeedExactlyTheirModifiers) {
  testing::Driver d;
  d.start(panelMain);
  d.key('X', testing::ModControl | testing::ModShift);
  d.key('X', testing::ModControl | testing::ModAlt);
  d.key('X');
  EXPECT_TRUE(commands.empty());
  EXPECT_FALSE(d.finished());
  d.key('X', testing::ModControl);
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(105, 1)}));
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.exitCode(), 0u);
}

TEST(Accelerators, AFocusedChildReceivesTheCommandAndTheKeyIsConsumed) {
  testing::Driver d;
  d.start(panelMain);
  POINT f = d.clientOrigin(panelField);
  d.click(f.x + 2, f.y + 2);
  ASSERT_EQ(d.focus(), panelField);
  messageLog.clear();
  d.key('X', testing::ModControl);
  d.key(VK_OEM_2, testing::ModAlt);
  EXPECT_FALSE(d.finished());
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(fieldCommands, (std::vector<WPARAM>{MAKEWPARAM(105, 1), MAKEWPARAM(104, 1)}));
  EXPECT_TRUE(logged({WM_CHAR, WM_SYSCHAR}).empty());
}

TEST(Accelerators, NotAppliedWhileTheMenuIsOpen) {
  testing::Driver d;
  d.start(panelMain);
  d.keyDown(VK_MENU);
  d.keyUp(VK_MENU);
  d.key('X', testing::ModControl);  // inside the menu's loop
  EXPECT_TRUE(commands.empty());
  EXPECT_FALSE(d.finished());
}

}  // namespace
}  // namespace tw::test
