// The list box and the drop-down list combo box as the Save dialog uses
// them: sorted strings, selection by keys and mouse with notifications for
// what the user does only, scrolling, and the drop-down list's keys.
#include <gtest/gtest.h>

#include "support.h"

namespace controls_test {
namespace {

using tw::testing::Driver;

HWND host, list, sorted, combo;
constexpr int kListId = 10, kSortedId = 11, kComboId = 12;

int listProgram() {
  host = createHost();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Five rows of 13 pixels, with its own scroll bar.
  list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 10, 10,
                         120, 69, host, reinterpret_cast<HMENU>(kListId), instance, nullptr);
  sorted = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 140, 10,
                           80, 50, host, reinterpret_cast<HMENU>(kSortedId), instance, nullptr);
  combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 100, 150, 80, host,
                          reinterpret_cast<HMENU>(kComboId), instance, nullptr);
  for (HWND w : {list, sorted, combo}) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (int i = 0; i < 20; ++i) {
    std::string s = "item " + std::to_string(i);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  for (const char* s : {"beta", "Alpha", "gamma", "alpha2"})
    SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  for (const char* s : {"one", "two", "three"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  return runLoop();
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d.start(listProgram);
    hostLog().take();
  }
  POINT row(HWND lb, int index) {
    RECT r;
    SendMessageA(lb, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + 10, (r.top + r.bottom) / 2};
    ClientToScreen(lb, &p);
    return p;
  }
  Driver d;
};

TEST_F(ListTest, SortedListKeepsCaseInsensitiveOrder) {
  std::vector<std::string> got;
  for (int i = 0; i < 4; ++i) {
    char text[32];
    SendMessageA(sorted, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    got.push_back(text);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "alpha2", "beta", "gamma"}));
}

TEST_F(ListTest, KeysAndClicksSelectAndNotifyTheParent) {
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  d.waitIdle();
  EXPECT_TRUE(hostLog().codes(kListId).empty()) << "the program's own selection is not notified";

  POINT p = row(list, 1);
  d.click(p.x, p.y);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(hostLog().codes(kListId), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));

  d.key(VK_DOWN);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(hostLog().codes(kListId), (std::vector<int>{LBN_SELCHANGE}));

  p = row(list, 3);
  d.doubleClick(p.x, p.y);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  std::vector<int> codes = hostLog().codes(kListId);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), LBN_DBLCLK);
}

// A typed character selects the next item that starts with it; one beyond
// ASCII, whose bytes come one WM_CHAR each, once it is whole: Ã and Ä share
// their first byte.
TEST_F(ListTest, ATypedCharacterOfAnyLengthFindsTheItemThatStartsWithIt) {
  for (const char* s : {"\xC3\x83rea", "\xC3\x84pfel", "\xE6\x97\xA5\xE6\x9C\xAC", "\xCE\xA9mega"})
    SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  POINT p = row(sorted, 0);
  d.click(p.x, p.y);
  auto selected = [&] {
    char text[32] = {};
    SendMessageA(sorted, LB_GETTEXT, SendMessageA(sorted, LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  struct Case {
    const char* typed;
    const char* selected;
  };
  const Case cases[] = {
      {"\xC3\x84", "\xC3\x84pfel"},
      {"\xE6\x97\xA5", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"\xCE\xA9", "\xCE\xA9mega"},
      {"g", "gamma"},
      {"\xC3\x83", "\xC3\x83rea"},
  };
  for (const Case& c : cases) {
    d.typeText(c.typed);
    EXPECT_EQ(selected(), c.selected) << c.typed;
  }
}

TEST_F(ListTest, ScrollsToKeepTheSelectionInViewAndByItsArrows) {
  POINT p = row(list, 0);
  d.click(p.x, p.y);
  d.key(VK_END);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 19);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 15) << "five rows show: 15 to 19";
  keepScreenshot(d, "listbox");

  // The up arrow is the top of the bar, inside the right edge.
  RECT r = d.windowRect(list);
  d.click(r.right - 2 - 8, r.top + 2 + 4);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 14);
  d.key(VK_HOME);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListTest, ComboBoxDropsItsListAndTakesTheKeysWhileDropped) {
  RECT r = d.windowRect(combo);
  EXPECT_LT(r.bottom - r.top, 80) << "the window is the field alone";
  d.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  HWND dropped = d.findWindow("ComboLBox");
  ASSERT_NE(dropped, nullptr);
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  keepScreenshot(d, "combobox-dropped");
  hostLog().take();

  d.key(VK_DOWN);
  d.key(VK_ESCAPE);  // closes the list, keeps the selection
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(d.findWindow("ComboLBox"), nullptr);

  d.key(VK_F4);
  d.key(VK_DOWN);
  d.key(VK_RETURN);  // picks the row moved to
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(d.windowText(combo), "two");
  std::vector<int> codes = hostLog().codes(kComboId);
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());

  // Closed, the arrows step through the strings.
  d.key(VK_DOWN);
  EXPECT_EQ(d.windowText(combo), "three");
}

}  // namespace
}  // namespace controls_test
