// GetSaveFileNameA as the program calls it: the earlier, shorter record, a
// filter list, a default extension and a buffer that keeps the last path.
// The user browses folders, picks a type and types names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support.h"

namespace controls_test {
namespace {

using tw::testing::Driver;
namespace fs = std::filesystem;

constexpr int kFolderText = 1088, kList = 1120, kNameEdit = 1152, kTypeCombo = 1136;
constexpr char kFilter[] = "24-bit bitmap (*.bmp)\0*.bmp\0Text file (*.txt)\0*.txt\0";

struct Call {
  BOOL result;
  DWORD error;
  DWORD filterIndex;
  std::string file;
};

HWND host;
std::string root;
char fileName[MAX_PATH];
DWORD maxFile = MAX_PATH;
DWORD structSize = OPENFILENAME_SIZE_VERSION_400A;
int callsWanted = 1;
std::mutex callsMutex;
std::vector<Call> calls;

// Every kind of handle is counted, indexed by HandleKind.
size_t baseline[static_cast<size_t>(tw::HandleKind::Count)];

int saveProgram() {
  host = createHost();
  SetCurrentDirectoryA(root.c_str());
  for (size_t k = 1; k < std::size(baseline); ++k)
    baseline[k] = tw::handles().createdCount(static_cast<tw::HandleKind>(k));
  for (int i = 0; i < callsWanted; ++i) {
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = structSize;
    ofn.hwndOwner = host;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = fileName;
    ofn.nMaxFile = maxFile;
    ofn.lpstrDefExt = "bmp";
    BOOL ok = GetSaveFileNameA(&ofn);
    std::lock_guard<std::mutex> lock(callsMutex);
    calls.push_back({ok, CommDlgExtendedError(), ofn.nFilterIndex, fileName});
  }
  return runLoop();
}

class SaveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::string(TW_BINARY_DIR) + "/tests/unit/controls/save-" + std::to_string(getpid());
    fs::remove_all(root);
    fs::create_directories(root + "/sub/inner");
    for (const char* f : {"top.bmp", "sub/a.bmp", "sub/B.BMP", "sub/c.txt", "sub/inner/deep.bmp"})
      std::ofstream(root + "/" + f) << "x";
    fileName[0] = '\0';
    calls.clear();
  }
  void TearDown() override { fs::remove_all(root); }

  void open(int count = 1) {
    callsWanted = count;
    d.start(saveProgram);
    findDialog();
  }
  void findDialog() {
    dialog = d.findWindow("#32770", "Save As");
    ASSERT_NE(dialog, nullptr);
  }
  std::vector<std::string> listed() {
    HWND list = GetDlgItem(dialog, kList);
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[MAX_PATH];
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  POINT listRow(int index) {
    HWND list = GetDlgItem(dialog, kList);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + 10, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
  }
  void clickCentre(HWND hwnd) {
    RECT r = d.windowRect(hwnd);
    d.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void typeName(const std::string& name) {
    HWND edit = GetDlgItem(dialog, kNameEdit);
    clickCentre(edit);
    d.key(VK_END);
    d.key(VK_HOME, tw::testing::ModShift);
    d.typeText(name);
    d.key(VK_RETURN);
  }
  std::string shownFolder() { return d.windowText(GetDlgItem(dialog, kFolderText)); }
  Call call(size_t i) {
    std::lock_guard<std::mutex> lock(callsMutex);
    return i < calls.size() ? calls[i] : Call{-1, 0, 0, {}};
  }

  Driver d;
  HWND dialog = nullptr;
};

TEST_F(SaveDialogTest, BrowseToAFolderChooseATypeAndTypeANameWithoutExtension) {
  open(2);
  EXPECT_EQ(shownFolder(), root);
  EXPECT_EQ(listed(), (std::vector<std::string>{"[..]", "[sub]", "top.bmp"}));
  EXPECT_EQ(d.focus(), GetDlgItem(dialog, kNameEdit));
  keepScreenshot(d, "save-dialog");

  POINT sub = listRow(1);
  d.doubleClick(sub.x, sub.y);
  EXPECT_EQ(shownFolder(), root + "/sub");
  EXPECT_EQ(listed(), (std::vector<std::string>{"[..]", "[inner]", "a.bmp", "B.BMP"}));

  // The second type, from the drop-down list.
  clickCentre(GetDlgItem(dialog, kTypeCombo));
  HWND dropped = d.findWindow("ComboLBox");
  ASSERT_NE(dropped, nullptr);
  keepScreenshot(d, "save-dialog-types");
  RECT lr = d.windowRect(dropped);
  int row = static_cast<int>(SendMessageA(GetDlgItem(dialog, kTypeCombo), CB_GETITEMHEIGHT, 0, 0));
  d.click(lr.left + 10, lr.top + 1 + row + row / 2);
  EXPECT_EQ(d.windowText(GetDlgItem(dialog, kTypeCombo)), "Text file (*.txt)");
  EXPECT_EQ(listed(), (std::vector<std::string>{"[..]", "[inner]", "c.txt"}));

  typeName("pic");
  Call first = call(0);
  EXPECT_EQ(first.result, TRUE);
  EXPECT_EQ(first.error, 0u);
  EXPECT_EQ(first.file, root + "/sub/pic.bmp");
  EXPECT_EQ(first.filterIndex, 2u);

  // The next call proposes that path and starts on the first type again.
  findDialog();
  EXPECT_EQ(shownFolder(), root + "/sub");
  EXPECT_EQ(d.windowText(GetDlgItem(dialog, kNameEdit)), "pic.bmp");
  EXPECT_EQ(d.windowText(GetDlgItem(dialog, kTypeCombo)), "24-bit bitmap (*.bmp)");
  clickCentre(GetDlgItem(dialog, IDCANCEL));
  Call second = call(1);
  EXPECT_EQ(second.result, FALSE);
  EXPECT_EQ(second.error, 0u);
  EXPECT_EQ(second.file, root + "/sub/pic.bmp") << "Cancel leaves the buffer alone";
  EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(SaveDialogTest, TypedNamesAreTakenInTheShownFolder) {
  open(3);
  typeName("sub");  // a folder's name enters it
  EXPECT_EQ(shownFolder(), root + "/sub");
  EXPECT_EQ(d.windowText(GetDlgItem(dialog, kNameEdit)), "");
  typeName("inner/x");
  EXPECT_EQ(call(0).file, root + "/sub/inner/x.bmp");

  findDialog();
  EXPECT_EQ(shownFolder(), root + "/sub/inner");
  typeName("../y.txt");  // an extension of its own stays
  EXPECT_EQ(call(1).file, root + "/sub/y.txt");

  findDialog();
  typeName("*.txt");  // a pattern filters the list
  EXPECT_EQ(listed(), (std::vector<std::string>{"[..]", "[inner]", "c.txt"}));
  // Enter on a folder in the list enters it.
  POINT up = listRow(0);
  d.click(up.x, up.y);
  d.key(VK_RETURN);
  EXPECT_EQ(shownFolder(), root);
  typeName(root + "/top");
  EXPECT_EQ(call(2).file, root + "/top.bmp");
}

TEST_F(SaveDialogTest, TheKeyboardAloneReachesTheTypeAndTheName) {
  open(1);
  d.key('T', tw::testing::ModAlt);  // "Save as &type:" hands the focus to the type list
  EXPECT_EQ(d.focus(), GetDlgItem(dialog, kTypeCombo));
  d.key(VK_DOWN);
  EXPECT_EQ(d.windowText(GetDlgItem(dialog, kTypeCombo)), "Text file (*.txt)");
  EXPECT_EQ(listed(), (std::vector<std::string>{"[..]", "[sub]"}));
  d.key('N', tw::testing::ModAlt);  // "File &name:"
  EXPECT_EQ(d.focus(), GetDlgItem(dialog, kNameEdit));
  d.typeText("sub/kb");
  d.key(VK_RETURN);
  Call c = call(0);
  EXPECT_EQ(c.result, TRUE);
  EXPECT_EQ(c.file, root + "/sub/kb.bmp");
  EXPECT_EQ(c.filterIndex, 2u);
}

TEST_F(SaveDialogTest, AFolderThatCannotBeReadShowsEmpty) {
  open(1);
  fs::remove_all(root + "/sub");  // gone between the listing and the double click
  POINT sub = listRow(1);
  d.doubleClick(sub.x, sub.y);
  EXPECT_EQ(shownFolder(), root + "/sub");
  EXPECT_EQ(listed(), (std::vector<std::string>{"[..]"}));
  clickCentre(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(call(0).result, FALSE);
}

TEST_F(SaveDialogTest, ANameInAMissingFolderIsQuestionedAndTheDialogStays) {
  open(1);
  typeName("nowhere/x");
  HWND box = d.activeWindow();
  ASSERT_NE(box, dialog) << "a message box over the dialog";
  EXPECT_FALSE(IsWindowEnabled(dialog));
  d.key(VK_RETURN);
  EXPECT_EQ(d.activeWindow(), dialog);
  EXPECT_TRUE(IsWindowEnabled(dialog));
  EXPECT_EQ(call(0).result, -1) << "still open";
  typeName("x");
  EXPECT_EQ(call(0).file, root + "/x.bmp");
}

TEST_F(SaveDialogTest, LeavesNoObjectBehind) {
  open(1);
  POINT sub = listRow(1);
  d.doubleClick(sub.x, sub.y);
  clickCentre(GetDlgItem(dialog, kTypeCombo));
  d.key(VK_ESCAPE);
  typeName("*.txt");
  clickCentre(GetDlgItem(dialog, IDCANCEL));
  ASSERT_EQ(call(0).result, FALSE);
  for (size_t k = 1; k < std::size(baseline); ++k)
    EXPECT_EQ(d.liveObjects(static_cast<tw::HandleKind>(k)), baseline[k])
        << tw::handleKindName(static_cast<tw::HandleKind>(k));
}

TEST_F(SaveDialogTest, APathLongerThanTheBufferIsRefusedWithTheSizeItNeeds) {
  maxFile = 8;
  open(1);
  typeName("pic");
  Call c = call(0);
  EXPECT_EQ(c.result, FALSE);
  EXPECT_EQ(c.error, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  WORD needed;
  std::memcpy(&needed, fileName, sizeof needed);
  EXPECT_EQ(needed, (root + "/pic.bmp").size() + 1);
}

TEST_F(SaveDialogTest, AWrongRecordSizeFailsAtOnce) {
  structSize = 12;
  d.start([] {
    callsWanted = 1;
    return saveProgram();
  });
  Call c = call(0);
  EXPECT_EQ(c.result, FALSE);
  EXPECT_EQ(c.error, static_cast<DWORD>(CDERR_STRUCTSIZE));
  EXPECT_EQ(d.findWindow("#32770", nullptr), nullptr);
}

}  // namespace
}  // namespace controls_test
