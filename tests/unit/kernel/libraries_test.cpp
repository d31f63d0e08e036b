#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kernel/kernel_context.h"
#include "temp_folder.h"
#include "winapi.h"

namespace {

std::string systemFolder() {
  char buf[MAX_PATH];
  UINT n = GetSystemDirectoryA(buf, MAX_PATH);
  return std::string(buf, n);
}

TEST(Libraries, HtmlHelpIsFoundByNameOrInTheSystemFolderOnly) {
  HMODULE help = LoadLibraryA("hhctrl.ocx");
  ASSERT_NE(help, nullptr);
  for (std::string name : {std::string("HHCtrl.OCX"), systemFolder() + "\\hhctrl.ocx",
                           systemFolder() + "/hhctrl.ocx"}) {
    EXPECT_EQ(LoadLibraryA(name.c_str()), help) << name;
    FreeLibrary(help);
  }
  EXPECT_EQ(LoadLibraryExA("hhctrl.ocx", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), help);
  FreeLibrary(help);

  // Beside the program or in the current folder, a library of that name is
  // never taken; other libraries do not exist.
  for (const char* name : {"./hhctrl.ocx", "/opt/app/hhctrl.ocx", "user32.dll", "hhctrl"}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << name;
  }

  EXPECT_NE(GetProcAddress(help, "HtmlHelpA"), nullptr);
  EXPECT_EQ(GetProcAddress(help, "HtmlHelpW"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "HtmlHelpA"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), help);
  EXPECT_TRUE(FreeLibrary(help));
  EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), nullptr);
  EXPECT_EQ(GetProcAddress(help, "HtmlHelpA"), nullptr);  // unloaded: a stale handle
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

HTMLHELPPROCA loadHtmlHelp() {
  HMODULE help = LoadLibraryA("hhctrl.ocx");
  return reinterpret_cast<HTMLHELPPROCA>(reinterpret_cast<void*>(GetProcAddress(help, "HtmlHelpA")));
}

// A viewer that records its arguments, one a line, then ends.
std::string fakeViewer(const TempFolder& dir) {
  std::string script = dir.write("viewer", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n");
  chmod(script.c_str(), 0755);
  return script;
}

std::string waitForFile(const std::string& path) {
  for (int i = 0; i < 500 && access(path.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the writer finish
  return readAll(path);
}

TEST(HtmlHelp, OpensTheFileWithTheViewerAsOneArgument) {
  TempFolder dir;
  std::string viewer = fakeViewer(dir);
  setenv("TINTWELL_HELP_VIEWER", viewer.c_str(), 1);
  std::string folder = dir / "My Tools";
  mkdir(folder.c_str(), 0755);
  dir.write("My Tools/picker.chm", "ITSF");
  ASSERT_EQ(chdir(folder.c_str()), 0);

  HTMLHELPPROCA htmlHelp = loadHtmlHelp();
  ASSERT_NE(htmlHelp, nullptr);
  // A relative path and a topic suffix: the viewer gets the file's full path,
  // spaces and all, as a single argument, never through a shell.
  EXPECT_EQ(htmlHelp(nullptr, "picker.chm::/picking.htm", HH_DISPLAY_TOPIC, 0), nullptr);
  char full[MAX_PATH];
  GetFullPathNameA("picker.chm", MAX_PATH, full, nullptr);
  EXPECT_EQ(waitForFile(viewer + ".args"), std::string(full) + "\n");
  chdir("/");
  unsetenv("TINTWELL_HELP_VIEWER");
}

TEST(HtmlHelp, ShowsNothingWithoutFileOrViewer) {
  TempFolder dir;
  std::string viewer = fakeViewer(dir);
  std::string chm = dir.write("picker.chm", "ITSF");
  dir.write("-x.chm", "ITSF");
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  HTMLHELPPROCA htmlHelp = loadHtmlHelp();
  ASSERT_NE(htmlHelp, nullptr);
  auto& viewers = tw::kernel::context().helpViewer;

  setenv("TINTWELL_HELP_VIEWER", viewer.c_str(), 1);
  EXPECT_EQ(htmlHelp(nullptr, (dir / "missing.chm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  EXPECT_EQ(htmlHelp(nullptr, "-x.chm", HH_DISPLAY_TOPIC, 0), nullptr);  // would read as an option
  EXPECT_EQ(htmlHelp(nullptr, dir.path().c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  EXPECT_EQ(htmlHelp(nullptr, chm.c_str(), 0x12 /* HH_CLOSE_ALL */, 0), nullptr);
  EXPECT_EQ(htmlHelp(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);
  EXPECT_EQ(viewers.running(), 0u);

  setenv("TINTWELL_HELP_VIEWER", (dir / "no-such-viewer").c_str(), 1);
  EXPECT_EQ(htmlHelp(nullptr, chm.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  EXPECT_EQ(viewers.running(), 0u);
  EXPECT_NE(access((viewer + ".args").c_str(), F_OK), 0);

  // A viewer that has ended is collected at the next request.
  setenv("TINTWELL_HELP_VIEWER", viewer.c_str(), 1);
  htmlHelp(nullptr, chm.c_str(), HH_DISPLAY_TOPIC, 0);
  EXPECT_EQ(viewers.running(), 1u);
  waitForFile(viewer + ".args");
  for (int i = 0; i < 200 && viewers.running() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    viewers.reap();
  }
  EXPECT_EQ(viewers.running(), 0u);
  chdir("/");
  unsetenv("TINTWELL_HELP_VIEWER");
}

}  // namespace
