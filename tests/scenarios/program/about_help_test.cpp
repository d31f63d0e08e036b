// The About box and the help file.
#include <sys/stat.h>

#include "kernel/kernel_testing.h"
#include "scenario.h"

namespace scenario {
namespace {

enum class Open { Menu, AltSlash, AltQuestion };
std::string openName(Open how) {
  return how == Open::Menu ? "Menu" : how == Open::AltSlash ? "AltSlash" : "AltQuestion";
}
void PrintTo(Open how, std::ostream* os) { *os << openName(how); }
enum class Close { OkButton, Enter, Escape, CloseBox };

class About : public ProgramScenario, public ::testing::WithParamInterface<Open> {
 protected:
  HWND open(Open how) {
    switch (how) {
      case Open::Menu:
        clickMenuBar(1);
        clickLastMenuItem();
        break;
      case Open::AltSlash: driver.key(VK_OEM_2, ModAlt); break;
      case Open::AltQuestion: driver.key(VK_OEM_2, ModAlt | ModShift); break;
    }
    return dialogTitled("About Tintwell");
  }
  void close(HWND box, Close how) {
    RECT r = driver.windowRect(box);
    switch (how) {
      case Close::OkButton: {
        RECT ok = driver.windowRect(GetDlgItem(box, IDOK));
        driver.click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
        break;
      }
      case Close::Enter: driver.key(VK_RETURN); break;
      case Close::Escape: driver.key(VK_ESCAPE); break;
      case Close::CloseBox: {
        auto f = tw::user::FrameTheme::layout(GetWindowLongA(box, GWL_STYLE), GetWindowLongA(box, GWL_EXSTYLE),
                                              false, {r.right - r.left, r.bottom - r.top});
        driver.click(r.left + (f.closeBox.left + f.closeBox.right) / 2,
                     r.top + (f.closeBox.top + f.closeBox.bottom) / 2);
        break;
      }
    }
  }
  // A static control of the box with this text.
  bool hasText(HWND box, const std::string& text) {
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (driver.windowText(c) == text) return true;
    return false;
  }
};

// Each way of opening, then each way of closing; while the box is open the
// main window takes no input and the accelerators do nothing, and keys
// other than Enter and Esc leave the box open.
TEST_P(About, OpensModalAndClosesOnOkEnterEscAndTheCloseBox) {
  driver.setDesktopPattern(placeColor);
  startProgram();
  for (Close how : {Close::OkButton, Close::Enter, Close::Escape, Close::CloseBox}) {
    SCOPED_TRACE((int)how);
    HWND box = open(GetParam());
    ASSERT_NE(box, nullptr) << "the About box";
    EXPECT_EQ(GetWindow(box, GW_OWNER), window);
    EXPECT_EQ(driver.focus(), GetDlgItem(box, IDOK));
    EXPECT_TRUE(hasText(box, "Tintwell"));
    EXPECT_TRUE(hasText(box, " Version 1.0"));

    clickAt(178, 58);
    driver.key('X', ModControl);
    driver.key(VK_OEM_2, ModAlt);
    driver.typeText("aq1");
    driver.key(VK_TAB);
    EXPECT_EQ(dialogTitled("About Tintwell"), box) << "still open";
    EXPECT_FALSE(driver.finished());

    close(box, how);
    EXPECT_EQ(dialogTitled("About Tintwell"), nullptr);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(driver.activeWindow(), window);
  }
  expectZoomLabel(1);
  // The main window works as before.
  driver.key(VK_RIGHT);
  expectSample(1, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenario, About, ::testing::Values(Open::Menu, Open::AltSlash, Open::AltQuestion),
                         [](const auto& info) { return openName(info.param); });

// Help "&Index" runs the desktop's viewer (here a stand-in that writes down
// what it was given) on the .chm named after the executable.
class Help : public ProgramScenario {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    viewer = folder.file("viewer.sh");
    opened = folder.file("opened");
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << "'\n";
    ASSERT_EQ(chmod(viewer.c_str(), 0755), 0);
    setenv("TINTWELL_HELP_VIEWER", viewer.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TINTWELL_HELP_VIEWER");
    tw::kernel::setModulePathForTest(nullptr);
  }
  void askForHelp() {
    clickMenuBar(1);
    clickFirstMenuItem();
  }
  std::string viewerGot() {
    std::ifstream in(opened);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Nothing shown and the program going on as before.
  void expectStillRunningSilently() {
    EXPECT_EQ(driver.findWindow("#32770"), nullptr) << "no message";
    EXPECT_FALSE(driver.finished());
    driver.key(VK_DOWN);
    expectSample(0, 1);
  }

  TempFolder folder;
  std::string viewer, opened;
};

TEST_F(Help, IndexOpensTheChmBesideTheExecutable) {
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, module, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::filesystem::path chm(module);
  chm.replace_extension(".chm");
  const bool made = !std::filesystem::exists(chm);
  if (made) std::ofstream(chm) << "help";
  startProgram();
  askForHelp();
  EXPECT_TRUE(eventually([&] { return viewerGot() == chm.string(); })) << viewerGot();
  if (made) std::filesystem::remove(chm);
  expectStillRunningSilently();
}

// The last "." of the program's file name is where "chm" goes; a dot in a
// folder's name is not the name's.
TEST_F(Help, HelpPathReplacesWhateverFollowsTheLastDot) {
  struct Case {
    const char* module;
    const char* chm;
  };
  const Case cases[] = {{"picker.exe", "picker.chm"},
                        {"picker.ex", "picker.chm"},
                        {"picker.exe1", "picker.chm"},
                        {"App.Data/picker", "App.Data/picker.chm"}};
  std::filesystem::create_directory(folder.file("App.Data"));
  startProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    std::filesystem::remove(opened);
    std::ofstream(folder.file(c.chm)) << "help";
    tw::kernel::setModulePathForTest(folder.file(c.module).c_str());
    askForHelp();
    EXPECT_TRUE(eventually([&] { return viewerGot() == folder.file(c.chm); })) << viewerGot();
    std::filesystem::remove(folder.file(c.chm));
  }
  expectStillRunningSilently();
}

// A missing file, a missing viewer or a module path that does not fit
// leave the program running, with no message of its own.
TEST_F(Help, NothingToShowLeavesTheProgramRunning) {
  startProgram();
  tw::kernel::setModulePathForTest(folder.file("picker.exe").c_str());
  askForHelp();  // no picker.chm
  expectStillRunningSilently();

  std::ofstream(folder.file("picker.chm")) << "help";
  setenv("TINTWELL_HELP_VIEWER", folder.file("no-such-viewer").c_str(), 1);
  askForHelp();
  EXPECT_EQ(driver.findWindow("#32770"), nullptr);
  EXPECT_FALSE(driver.finished());

  setenv("TINTWELL_HELP_VIEWER", viewer.c_str(), 1);
  const std::string tooLong = folder.path() + "/" + std::string(300, 'p') + ".exe";
  tw::kernel::setModulePathForTest(tooLong.c_str());
  askForHelp();
  EXPECT_EQ(driver.findWindow("#32770"), nullptr);
  // The viewer never ran for any of them.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(opened));
  driver.key(VK_RIGHT);
  expectSample(1, 1);
}

}  // namespace
}  // namespace scenario
