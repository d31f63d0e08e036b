// The single-line edit control as the panel's value fields use it: typing
// up to the visible width, the editing keys, selection with the keyboard and
// the mouse, the clipboard and the notifications to the parent.
#include <gtest/gtest.h>

#include "support.h"

namespace controls_test {
namespace {

using tw::testing::Driver;
using tw::testing::ModControl;
using tw::testing::ModShift;

HWND host, narrow, wide, right;
constexpr int kNarrowId = 210, kWideId = 211;

int editProgram() {
  host = createHost();
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The panel's red field, and a wide one for the editing keys.
  narrow = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "0", WS_CHILD | WS_VISIBLE, 36, 6, 30, 17, host,
                           reinterpret_cast<HMENU>(kNarrowId), GetModuleHandleA(nullptr), nullptr);
  wide = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "hello world", WS_CHILD | WS_VISIBLE, 36, 40, 200, 17, host,
                         reinterpret_cast<HMENU>(kWideId), GetModuleHandleA(nullptr), nullptr);
  right = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "12", WS_CHILD | WS_VISIBLE | ES_RIGHT, 36, 70, 60, 17, host,
                          nullptr, GetModuleHandleA(nullptr), nullptr);
  for (HWND e : {narrow, wide, right}) SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return runLoop();
}

int textWidth(const std::string& s) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d.start(editProgram);
    hostLog().take();
  }
  void clickInto(HWND edit, int xInside = 4) {
    RECT r = d.windowRect(edit);
    d.click(r.left + xInside, (r.top + r.bottom) / 2);
  }
  // The screen point of a character boundary of the edit.
  POINT charPoint(HWND edit, int index) {
    LRESULT pos = SendMessageA(edit, EM_POSFROMCHAR, index, 0);
    POINT p{GET_X_LPARAM(pos), GET_Y_LPARAM(pos) + 6};
    ClientToScreen(edit, &p);
    return p;
  }
  Driver d;
};

TEST_F(EditTest, TypingStopsWhereTheTextWouldNoLongerFit) {
  clickInto(narrow);
  d.key(VK_END);
  int beepsBefore = d.beeps();
  d.typeText("123456789");
  std::string text = d.windowText(narrow);
  RECT client;
  GetClientRect(narrow, &client);
  int room = client.right - 2;  // a one-pixel margin on each side
  ASSERT_GT(text.size(), 1u);
  EXPECT_EQ(text, std::string("0123456789").substr(0, text.size()));
  EXPECT_LE(textWidth(text), room);
  EXPECT_GT(textWidth(text + "9"), room);
  EXPECT_GT(d.beeps(), beepsBefore);
  std::vector<int> codes = hostLog().codes(kNarrowId);
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());

  // The program's own text is not held to the width.
  SetWindowTextA(narrow, "#FFFFFFFF");
  d.waitIdle();
  EXPECT_EQ(d.windowText(narrow), "#FFFFFFFF");

  // EM_LIMITTEXT counts characters, wherever the width would allow more.
  SendMessageA(wide, EM_LIMITTEXT, 13, 0);
  clickInto(wide, 190);
  hostLog().take();
  d.typeText("abc");
  EXPECT_EQ(d.windowText(wide), "hello worldab");
  codes = hostLog().codes(kWideId);
  EXPECT_EQ(codes.back(), EN_MAXTEXT);
}

TEST_F(EditTest, EditingKeysAndKeyboardSelection) {
  struct Case {
    std::vector<std::pair<UINT, UINT>> keys;  // virtual key, modifiers
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {{{VK_HOME, 0}, {VK_DELETE, 0}}, "", "bcdef"},
      {{{VK_END, 0}, {VK_BACK, 0}}, "", "abcde"},
      {{{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_BACK, 0}}, "", "acdef"},
      {{{VK_HOME, 0}, {VK_RIGHT, ModShift}, {VK_RIGHT, ModShift}}, "X", "Xcdef"},
      {{{VK_END, 0}, {VK_LEFT, 0}, {VK_LEFT, ModShift}}, "-", "abcd-f"},
      {{{VK_END, 0}, {VK_HOME, ModShift}, {VK_DELETE, 0}}, "", ""},
      {{{VK_HOME, 0}, {VK_END, ModShift}, {VK_HOME, 0}}, "<", "<abcdef"},
  };
  clickInto(wide);
  for (const Case& c : cases) {
    SetWindowTextA(wide, "abcdef");
    d.waitIdle();
    for (auto [vk, mods] : c.keys) d.key(vk, mods);
    d.typeText(c.typed);
    EXPECT_EQ(d.windowText(wide), c.expected) << "typing " << c.typed;
  }
}

// Characters of one to four bytes of UTF-8, the ANSI code page: the keys
// move and delete whole characters, and a typed character beyond ASCII (a
// WM_CHAR per byte) goes in whole.
TEST_F(EditTest, TheEditingKeysTakeWholeCharactersOfEveryLength) {
  const char* mixed = "a\u00E9\u6F22\U0001F600b";  // a, é, 漢, 😀, b: 1, 2, 3, 4 and 1 bytes
  struct Case {
    const char* text;
    std::vector<std::pair<UINT, UINT>> keys;  // virtual key, modifiers
    const char* typed;
    const char* expected;
    int caret;  // bytes before the caret at the end
  };
  const Case cases[] = {
      {mixed, {{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_DELETE, 0}}, "", "a\u6F22\U0001F600b", 1},
      {mixed, {{VK_END, 0}, {VK_LEFT, 0}, {VK_BACK, 0}}, "", "a\u00E9\u6F22b", 6},
      {mixed, {{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_BACK, 0}}, "", "a\u00E9\U0001F600b", 3},
      {mixed, {{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_RIGHT, ModShift}, {VK_RIGHT, ModShift}}, "\u00FC",
       "a\u00FC\U0001F600b", 3},
      {mixed, {{VK_END, 0}, {VK_LEFT, ModShift}, {VK_LEFT, ModShift}}, "\u0416", "a\u00E9\u6F22\u0416", 8},
      {mixed, {{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_END, ModShift}, {VK_DELETE, 0}}, "", "a\u00E9", 3},
      {mixed, {{VK_END, 0}, {VK_HOME, ModShift}}, "gr\u00FCn_\u00DF_", "gr\u00FCn_\u00DF_", 9},
      // Bytes that make no character are each a character of their own.
      {"x\xE6\xBCy", {{VK_END, 0}, {VK_LEFT, 0}, {VK_BACK, 0}}, "", "x\xE6y", 2},
      {"a\xFF" "b", {{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_DELETE, 0}}, "", "ab", 1},
  };
  clickInto(wide);
  for (const Case& c : cases) {
    SetWindowTextA(wide, c.text);
    d.waitIdle();
    for (auto [vk, mods] : c.keys) d.key(vk, mods);
    d.typeText(c.typed);
    EXPECT_EQ(d.windowText(wide), c.expected) << "typing " << c.typed;
    DWORD start = 0, end = 0;
    SendMessageA(wide, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, static_cast<DWORD>(c.caret)) << c.expected;
    EXPECT_EQ(end, static_cast<DWORD>(c.caret)) << c.expected;
  }
}

TEST_F(EditTest, TheMouseAndTheLimitFallBetweenCharacters) {
  clickInto(wide);
  SetWindowTextA(wide, "a\u00E9\u6F22\U0001F600b");
  d.waitIdle();
  // In the left half of 😀, right of the boundary after 漢 (byte 6): the
  // caret goes to that boundary.
  POINT p = charPoint(wide, 6);
  d.click(p.x + 2, p.y);
  DWORD caret = 0;
  SendMessageA(wide, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  EXPECT_EQ(caret, 6u);
  // A drag from inside é to inside 😀 selects whole characters: é and 漢
  // (the press falls before é's middle, the release before 😀's).
  POINT from = charPoint(wide, 1), to = charPoint(wide, 6);
  d.drag({from.x + 1, from.y}, {to.x + 1, to.y});
  d.typeText("-");
  EXPECT_EQ(d.windowText(wide), "a-\U0001F600b");
  // An index inside a character stands for its start.
  SendMessageA(wide, EM_SETSEL, 3, 3);
  DWORD start = 0;
  SendMessageA(wide, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  EXPECT_EQ(start, 2u);

  // The limit counts bytes and never splits a character.
  SetWindowTextA(wide, "");
  SendMessageA(wide, EM_LIMITTEXT, 5, 0);
  d.waitIdle();
  const int beeps = d.beeps();
  d.typeText("a\u00E9\u6F22");
  EXPECT_EQ(d.windowText(wide), "a\u00E9");
  EXPECT_GT(d.beeps(), beeps);
  SendMessageA(wide, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\u00FC\u00FC"));
  EXPECT_EQ(d.windowText(wide), "a\u00E9\u00FC");
}

TEST_F(EditTest, CopyCutAndPasteThroughTheClipboard) {
  clickInto(wide, 190);  // beyond the text: the caret goes to its end
  d.key(VK_HOME, ModShift);
  d.key('C', ModControl);
  EXPECT_EQ(d.clipboardText(), "hello world");

  d.key(VK_END);
  d.key('V', ModControl);
  EXPECT_EQ(d.windowText(wide), "hello worldhello world");

  // A mouse drag over "hello" selects it; Ctrl+X cuts it.
  POINT from = charPoint(wide, 0), to = charPoint(wide, 5);
  d.drag({from.x, from.y}, {to.x, to.y});
  DWORD start = 0, end = 0;
  SendMessageA(wide, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 5u);
  d.key('X', ModControl);
  EXPECT_EQ(d.clipboardText(), "hello");
  EXPECT_EQ(d.windowText(wide), " worldhello world");

  // Pasted into the narrow field, only what fits goes in.
  d.key(VK_HOME);
  d.key(VK_END, ModShift);
  d.key('C', ModControl);
  clickInto(narrow);
  d.key(VK_END);
  d.key(VK_HOME, ModShift);
  d.key('V', ModControl);
  std::string pasted = d.windowText(narrow);
  EXPECT_FALSE(pasted.empty());
  EXPECT_LT(pasted.size(), std::string(" worldhello world").size());
  EXPECT_EQ(pasted, std::string(" worldhello world").substr(0, pasted.size()));
}

TEST_F(EditTest, ShowsACaretOnlyWhileFocused) {
  SetWindowTextA(wide, "");
  d.waitIdle();
  POINT origin = d.clientOrigin(wide);
  EXPECT_EQ(d.screenPixel(origin.x, origin.y + 5), 0xFFFFFFu);
  clickInto(wide);
  EXPECT_EQ(d.screenPixel(origin.x, origin.y + 5), 0x000000u) << "a caret in the margin before the text";
  clickInto(narrow);
  EXPECT_EQ(d.screenPixel(origin.x, origin.y + 5), 0xFFFFFFu);
}

TEST_F(EditTest, RightAlignedTextEndsAtTheRightMargin) {
  RECT client;
  GetClientRect(right, &client);
  EXPECT_EQ(GET_X_LPARAM(SendMessageA(right, EM_POSFROMCHAR, 2, 0)), client.right - 1);
  clickInto(right, 3);  // left of the text: the caret goes before it
  d.typeText("0");
  EXPECT_EQ(d.windowText(right), "012");
  EXPECT_EQ(GET_X_LPARAM(SendMessageA(right, EM_POSFROMCHAR, 3, 0)), client.right - 1);
}

// The panel gives its fields their text at every paint, mostly the text they
// have: that still notifies as every WM_SETTEXT does, but draws again only
// what shows differently.
TEST_F(EditTest, TheTextItHasAgainNotifiesAndRedrawsOnlyWhatShowsDifferently) {
  // A text set from here waits for the program's next turn of its loop: a
  // move of the pointer over the desktop gives it one, and its paints.
  auto settle = [&] { d.movePointer(0, 0); };
  SetWindowTextA(narrow, "42");
  settle();
  hostLog().take();
  RECT update;
  ASSERT_FALSE(GetUpdateRect(narrow, &update, FALSE));
  SetWindowTextA(narrow, "42");
  EXPECT_EQ(hostLog().codes(kNarrowId), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  EXPECT_FALSE(GetUpdateRect(narrow, &update, FALSE));
  EXPECT_EQ(d.windowText(narrow), "42");

  // A selection goes with the text set, and is drawn gone.
  SendMessageA(narrow, EM_SETSEL, 0, -1);
  settle();
  SetWindowTextA(narrow, "42");
  EXPECT_TRUE(GetUpdateRect(narrow, &update, FALSE));
  DWORD start = 1, end = 1;
  SendMessageA(narrow, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  settle();

  hostLog().take();
  SetWindowTextA(narrow, "43");
  EXPECT_TRUE(GetUpdateRect(narrow, &update, FALSE));
  EXPECT_EQ(hostLog().codes(kNarrowId), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditTest, NotifiesItsParentWithItsIdentifierAndIgnoresCommandsSentToIt) {
  clickInto(narrow);
  std::vector<Notification> got = hostLog().take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, kNarrowId);
  EXPECT_EQ(got[0].code, EN_SETFOCUS);
  EXPECT_EQ(got[0].from, narrow);
  EXPECT_EQ(d.focus(), narrow);

  d.key(VK_END);
  d.typeText("7");
  EXPECT_EQ(hostLog().codes(kNarrowId), (std::vector<int>{EN_UPDATE, EN_CHANGE}));

  clickInto(wide);
  got = hostLog().take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, kNarrowId);
  EXPECT_EQ(got[0].code, EN_KILLFOCUS);
  EXPECT_EQ(got[1].id, kWideId);
  EXPECT_EQ(got[1].code, EN_SETFOCUS);

  // A command translated while the field has the focus reaches the field
  // itself, and must do nothing there.
  std::string before = d.windowText(wide);
  SendMessageA(wide, WM_COMMAND, MAKEWPARAM(40004, 1), 0);
  d.waitIdle();
  EXPECT_EQ(d.windowText(wide), before);
  EXPECT_TRUE(hostLog().take().empty());
  keepScreenshot(d, "edit");
}

}  // namespace
}  // namespace controls_test
