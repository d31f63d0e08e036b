// Which help the stand-in shows: the .chm where the desktop has a viewer
// for it, else the HTML topics beside it, else the .chm all the same. The
// desktop is a made-up one in a folder of the test's own: its own home and
// XDG folders, a viewer's desktop file, and an xdg-open on PATH that writes
// down what it was given; the real xdg-mime answers the question.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "kernel/help_viewer.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using tw::kernel::HelpViewer;

std::string waitForFile(const std::string& path) {
  for (int i = 0; i < 500 && access(path.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the writer finish
  return readAll(path);
}

bool onPath(const char* program) {
  for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"})
    if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

class HelpDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("xdg-mime")) GTEST_SKIP() << "no xdg-mime (Debian package xdg-utils)";
    for (const char* sub : {"home", "config", "data/applications", "none", "bin", "app"})
      fs::create_directories(dir / sub);
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // Nothing of this machine's own desktop counts.
    setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
    for (const char* var : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                            "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DISPLAY",
                            "TINTWELL_HELP_VIEWER"})
      unsetenv(var);
    setenv("PATH", (dir / "bin" + ":/usr/local/bin:/usr/bin:/bin").c_str(), 1);
    opened = dir / "opened";
    tool("xdg-open", "printf '%s\\n' \"$@\" > '" + opened + "'\n");
    chm = dir / "app/picker.chm";
    html = dir / "app/picker-help/index.html";
  }

  void tool(const std::string& name, const std::string& body) {
    std::string path = dir.write("bin/" + name, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
  }
  // A viewer for compiled help, as its package installs it (a desktop file
  // that names the type), and as the user's choice of default on top.
  void installChmViewer() {
    dir.write("data/applications/tw-chm-viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=CHM viewer\nExec=tw-chm-viewer %f\n"
              "MimeType=application/vnd.ms-htmlhelp;\n");
  }
  void registerChmViewer() {
    installChmViewer();
    dir.write("config/mimeapps.list",
              "[Default Applications]\napplication/vnd.ms-htmlhelp=tw-chm-viewer.desktop\n");
  }
  void writeChm() { dir.write("app/picker.chm", "ITSF"); }
  void writeHtml() {
    fs::create_directories(dir / "app/picker-help");
    dir.write("app/picker-help/index.html", "<html></html>");
  }

  TempFolder dir;
  HelpViewer viewer;
  std::string opened, chm, html;
};

TEST_F(HelpDesktop, OpensTheChmWithAViewerElseTheHtmlElseTheChm) {
  enum Viewer { None, Installed, Default };
  struct Case {
    const char* what;
    Viewer viewer;
    bool chmFile, htmlFiles;
    bool chmWanted;  // else the HTML index
  } cases[] = {
      {"the default viewer for the .chm", Default, true, true, true},
      {"a viewer installed, no default chosen", Installed, true, true, true},
      {"no viewer: the HTML topics in the browser", None, true, true, false},
      {"no viewer and no HTML: the .chm all the same", None, true, false, true},
      {"a viewer but no .chm: the HTML", Default, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "app");
    fs::create_directories(dir / "app");
    fs::remove(dir / "config/mimeapps.list");
    fs::remove(dir / "data/applications/tw-chm-viewer.desktop");
    fs::remove(opened);
    if (c.viewer == Installed) installChmViewer();
    if (c.viewer == Default) registerChmViewer();
    if (c.chmFile) writeChm();
    if (c.htmlFiles) writeHtml();
    EXPECT_EQ(HelpViewer::chmViewerRegistered(), c.viewer != None);
    ASSERT_TRUE(viewer.open(chm));
    EXPECT_EQ(waitForFile(opened), (c.chmWanted ? chm : html) + "\n");
  }
}

TEST_F(HelpDesktop, NothingToShowStartsNothing) {
  registerChmViewer();
  EXPECT_FALSE(viewer.open(chm));
  EXPECT_FALSE(viewer.open("picker.chm"));  // not absolute
  EXPECT_EQ(viewer.running(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(opened));
}

TEST(HelpIndex, SitsBesideTheFileNamedAfterIt) {
  EXPECT_EQ(HelpViewer::htmlIndexFor("/usr/lib/tintwell/tintwell.chm"), "/usr/lib/tintwell/tintwell-help/index.html");
  EXPECT_EQ(HelpViewer::htmlIndexFor("/opt/My.Tools/picker"), "/opt/My.Tools/picker-help/index.html");
  EXPECT_EQ(HelpViewer::htmlIndexFor("/opt/a.b/picker.x.chm"), "/opt/a.b/picker.x-help/index.html");
  EXPECT_EQ(HelpViewer::htmlIndexFor("/opt/x/.picker.chm"), "/opt/x/.picker-help/index.html");
  EXPECT_EQ(HelpViewer::htmlIndexFor("/opt/x/.picker"), "/opt/x/.picker-help/index.html");
}

// An xdg-mime that answers and then never ends is no answer: it is ended,
// and the HTML shows. (Were it waited for, the test would outlast its
// time limit.)
TEST_F(HelpDesktop, AQueryThatHangsIsEndedAndCountsAsNoViewer) {
  std::string pidFile = dir / "query.pid";
  tool("xdg-mime", "echo $$ > '" + pidFile + "'\necho tw-chm-viewer.desktop\nexec sleep 600\n");
  registerChmViewer();
  writeChm();
  writeHtml();
  ASSERT_TRUE(viewer.open(chm));
  EXPECT_EQ(waitForFile(opened), html + "\n");
  pid_t query = static_cast<pid_t>(std::stol(readAll(pidFile)));
  EXPECT_NE(kill(query, 0), 0) << "the hanging query was ended and reaped";
}

}  // namespace
