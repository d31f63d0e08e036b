// Starting the program and every way of ending it.
#include "scenario.h"

namespace scenario {
namespace {

class StartUp : public ProgramScenario {};

TEST_F(StartUp, OpensItsTopmostWindowWithMenuAndZeroFields) {
  driver.setDesktopPattern(placeColor);
  startProgram();

  RECT r = driver.windowRect(window);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.right - r.left, 196);
  EXPECT_EQ(r.bottom - r.top, 150);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 190);
  EXPECT_EQ(client.bottom, 106);
  EXPECT_EQ(origin.x, 303);
  EXPECT_EQ(origin.y, 341);
  EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(IsIconic(window));

  HMENU menu = GetMenu(window);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  char text[32];
  GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Help");

  EXPECT_EQ(fieldTexts(), (FieldTexts{"0", "0", "0", "#000000"}));
  EXPECT_EQ(driver.windowText(window), "Tintwell");
  EXPECT_FALSE(driver.finished());
}

// The show state comes from the start-up information, as a shell's shortcut
// would set it.
struct ShowCase {
  const char* showWindow;  // TINTWELL_SHOWWINDOW, null: none given
  bool minimized;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << (c.showWindow ? c.showWindow : "unset") << (c.minimized ? ", minimized" : ", normal");
}

class ShowState : public ProgramScenario, public ::testing::WithParamInterface<ShowCase> {
 protected:
  void TearDown() override { unsetenv("TINTWELL_SHOWWINDOW"); }
};

TEST_P(ShowState, FirstShowsTheWindowInTheStateAskedFor) {
  if (GetParam().showWindow) setenv("TINTWELL_SHOWWINDOW", GetParam().showWindow, 1);
  else unsetenv("TINTWELL_SHOWWINDOW");
  startProgram();
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(IsIconic(window) != 0, GetParam().minimized);
  EXPECT_EQ(fieldTexts(), (FieldTexts{"0", "0", "0", "#000000"}));
}

INSTANTIATE_TEST_SUITE_P(Scenario, ShowState,
                         ::testing::Values(ShowCase{nullptr, false}, ShowCase{"1", false},  // SW_SHOWNORMAL
                                           ShowCase{"2", true},                             // SW_SHOWMINIMIZED
                                           ShowCase{"7", true},     // SW_SHOWMINNOACTIVE
                                           ShowCase{"10", false}),  // SW_SHOWDEFAULT
                         [](const auto& info) {
                           return std::string("show_") + (info.param.showWindow ? info.param.showWindow : "none");
                         });

// Every way out destroys the window, posts the quit and ends the process
// with code 0, every GDI object the program made deleted again.
enum class Way { ExitByMouse, ExitByKeyboard, CtrlX, CloseBox, AltF4, SystemMenuClose };

std::string wayName(Way way) {
  static const char* names[] = {"ExitByMouse", "ExitByKeyboard", "CtrlX", "CloseBox", "AltF4", "SystemMenuClose"};
  return names[(int)way];
}
void PrintTo(Way way, std::ostream* os) { *os << wayName(way); }

class Exit : public ProgramScenario, public ::testing::WithParamInterface<Way> {
 protected:
  void leave(Way way) {
    switch (way) {
      case Way::ExitByMouse:
        clickMenuBar(0);
        clickLastMenuItem();
        break;
      case Way::ExitByKeyboard:
        driver.key('F', ModAlt);
        driver.key('X');
        break;
      case Way::CtrlX: driver.key('X', ModControl); break;
      case Way::CloseBox: {
        auto f = frame();
        clickWindowPoint((f.closeBox.left + f.closeBox.right) / 2, (f.closeBox.top + f.closeBox.bottom) / 2);
        break;
      }
      case Way::AltF4: driver.key(VK_F4, ModAlt); break;
      case Way::SystemMenuClose: {
        auto f = frame();
        clickWindowPoint((f.icon.left + f.icon.right) / 2, (f.icon.top + f.icon.bottom) / 2);
        ASSERT_NE(popupMenu(), nullptr) << "the system menu";
        driver.key('C');
        break;
      }
    }
  }
};

TEST_P(Exit, EndsWithCodeZeroAndNothingAlive) {
  driver.setDesktopPattern(placeColor);
  startProgram();
  // Some work first, so painting and picking have made and freed objects.
  pickAt(600, 200);
  driver.key(VK_RIGHT);
  ASSERT_FALSE(driver.finished());

  leave(GetParam());
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(driver.exitCode(), 0u);
  EXPECT_EQ(leakedObjects(), "") << "handles alive after the exit";
}

INSTANTIATE_TEST_SUITE_P(Scenario, Exit,
                         ::testing::Values(Way::ExitByMouse, Way::ExitByKeyboard, Way::CtrlX, Way::CloseBox,
                                           Way::AltF4, Way::SystemMenuClose),
                         [](const auto& info) { return wayName(info.param); });

// While a value field has the focus, the accelerators are translated for
// the field, which ignores them: no exit, no About box, no cut.
TEST_F(StartUp, AcceleratorsDoNothingWhileAFieldHasTheFocus) {
  startProgram();
  clickAt(45, 14);
  ASSERT_EQ(driver.focus(), redField);

  driver.key('X', ModControl);
  driver.key(VK_OEM_2, ModAlt);  // Alt+"/"
  EXPECT_FALSE(driver.finished());
  EXPECT_EQ(dialogTitled("About Tintwell"), nullptr);
  EXPECT_EQ(driver.windowText(redField), "0");
  EXPECT_EQ(driver.focus(), redField);

  // A click on the panel gives the focus back, and Ctrl+X works again.
  clickAt(100, 95);
  EXPECT_EQ(driver.focus(), window);
  driver.key('X', ModControl);
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(driver.exitCode(), 0u);
}

}  // namespace
}  // namespace scenario
