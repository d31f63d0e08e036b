// File names in every script through the Save dialog, as a user meets
// them: names already on disk are listed and taken byte for byte, a typed
// name goes to disk as the UTF-8 of what was typed, and saving over a file
// replaces that file and no other, even beside one whose name looks the same.
#include <filesystem>
#include <map>

#include "scenario.h"

namespace scenario {
namespace {

constexpr int kNameField = 1152, kList = 1120;

class FileNames : public ProgramScenario {
 protected:
  HWND openSaveDialogIn(const std::string& path) {
    clickMenuBar(0);
    clickFirstMenuItem();
    HWND dialog = dialogTitled("Save As");
    if (!dialog) return nullptr;
    // A folder's name entered in the name field opens it; it replaces the
    // path the field proposes.
    driver.key(VK_HOME);
    driver.key(VK_END, tw::testing::ModShift);
    driver.typeText(path);
    driver.key(VK_RETURN);
    return dialog;
  }
  // The list's item of that text clicked, as a user picks a file.
  bool clickItem(HWND list, const std::string& text) {
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char item[MAX_PATH] = {};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
      if (text != item) continue;
      RECT r{};
      SendMessageA(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
      POINT p{r.left + 4, (r.top + r.bottom) / 2};
      ClientToScreen(list, &p);
      driver.click(p.x, p.y);
      return true;
    }
    return false;
  }
  TempFolder folder;
};

TEST_F(FileNames, NamesInEveryScriptAreListedTakenAndReplacedByteForByte) {
  // Latin, Cyrillic, Greek, CJK, an emoji, a legacy Latin-1 name that is no
  // UTF-8, and a valid name that shows the same as that one.
  const std::vector<std::string> names = {
      "\xC3\x9C" "bersicht.bmp",                                  // Übersicht
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.bmp",     // Привет
      "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1.bmp",  // Καλημέρα
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.bmp",                 // 日本語
      "\xF0\x9F\x98\x80.bmp",                                     // 😀
      "gr\xFCn.bmp",                                              // Latin-1 bytes
      "gr\xEF\xBF\xBDn.bmp",                                      // gr�n in UTF-8
  };
  std::map<std::string, std::string> contents;
  for (size_t i = 0; i < names.size(); ++i) {
    contents[names[i]] = "earlier " + std::to_string(i);
    std::ofstream(folder.file(names[i]), std::ios::binary) << contents[names[i]];
  }
  driver.setDesktopPattern(placeColor);
  startProgram();
  pickAt(700, 150);

  HWND dialog = openSaveDialogIn(folder.path());
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, kList), name = GetDlgItem(dialog, kNameField);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(names.size() + 1)) << "the files and [..]";
  for (const std::string& n : names) {
    ASSERT_TRUE(clickItem(list, n)) << n << " is listed";
    EXPECT_EQ(driver.windowText(name), n) << "the click puts the same bytes in the name field";
  }
  std::filesystem::create_directories(TW_BINARY_DIR "/screenshots");
  ASSERT_TRUE(driver.screenshot(TW_BINARY_DIR "/screenshots/save_dialog_names.png"));

  // A typed pattern's '?' takes one character, of however many bytes.
  auto filter = [&](const char* pattern) {
    const RECT field = driver.windowRect(name);
    driver.click(field.left + 4, (field.top + field.bottom) / 2);
    driver.key(VK_HOME);
    driver.key(VK_END, tw::testing::ModShift);
    driver.typeText(pattern);
    driver.key(VK_RETURN);
  };
  filter("?.bmp");
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  char only[MAX_PATH] = {};
  SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(only));
  EXPECT_EQ(std::string(only), "\xF0\x9F\x98\x80.bmp");
  filter("gr?n.bmp");
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3) << "both gr\xEF\xBF\xBDn and the Latin-1 name";
  filter("*.bmp");

  // Saved over the legacy name: that file is the bitmap now, its look-alike
  // and every other file as they were.
  ASSERT_TRUE(clickItem(list, "gr\xFCn.bmp"));
  driver.key(VK_RETURN);
  ASSERT_EQ(dialogTitled("Save As"), nullptr);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(folder.names(), sorted);
  for (const std::string& n : names) {
    const std::vector<uint8_t> bytes = readFile(folder.file(n));
    if (n == "gr\xFCn.bmp") {
      EXPECT_EQ(bytes.size(), 822u) << "16 by 16 at 24 bits";
    } else {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), contents[n]) << n;
    }
  }
}

TEST_F(FileNames, ATypedNameGoesToDiskAsTheUtf8OfWhatWasTyped) {
  driver.setDesktopPattern(placeColor);
  startProgram();
  pickAt(700, 150);
  const std::vector<std::string> typed = {
      "gr\xC3\xBCn_\xC3\x9F_",                  // grün_ß_
      "\xC5\x81\xC3\xB3""d\xC5\xBA",            // Łódź
      "\xD0\x96\xE6\xBC\xA2\xF0\x9F\x98\x80",   // Ж漢😀
  };
  for (const std::string& t : typed) {
    HWND dialog = openSaveDialogIn(folder.path());
    ASSERT_NE(dialog, nullptr);
    driver.typeText(t);
    driver.key(VK_RETURN);
    ASSERT_EQ(dialogTitled("Save As"), nullptr) << t;
    EXPECT_EQ(readFile(folder.file(t + ".bmp")).size(), 822u) << t;
  }
  std::vector<std::string> expected;
  for (const std::string& t : typed) expected.push_back(t + ".bmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
}

}  // namespace
}  // namespace scenario
