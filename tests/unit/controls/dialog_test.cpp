// Template dialogs through DialogBoxIndirectParamA: placement in dialog
// units, the modal loop and its owner, the ways to close a dialog, Tab
// order and the default button, and templates that must fail.
#include <gtest/gtest.h>

#include "support.h"
#include "user/frame_theme.h"

namespace controls_test {
namespace {

using tw::testing::Driver;
using tw::testing::ModShift;

constexpr int kEditId = 100, kPaintId = 200;
constexpr DWORD kAboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

HWND host;
std::atomic<INT_PTR> dialogResult{-2};
std::atomic<bool> dialogReturned{false};

INT_PTR CALLBACK testDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        case kPaintId: InvalidateRect(host, nullptr, FALSE); return TRUE;
        default: return FALSE;
      }
    case WM_USER + 5:  // answered through DWLP_MSGRESULT
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 42);
      return TRUE;
    default: return FALSE;
  }
}

// The About box's shape, with an edit and two more buttons to tab through.
TemplateBuilder testTemplate() {
  TemplateBuilder t(kAboutStyle, 22, 17, 148, 79, "Test Dialog", 5);
  t.item(kStaticAtom, "Name", static_cast<DWORD>(-1), SS_LEFT | SS_NOPREFIX | WS_GROUP, 29, 6, 48, 8);
  t.item(kEditAtom, "text", kEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 4, 28, 60, 12);
  t.item(kButtonAtom, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 99, 6, 43, 14);
  t.item(kButtonAtom, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 99, 24, 43, 14);
  t.item(kButtonAtom, "Paint", kPaintId, BS_PUSHBUTTON | WS_TABSTOP, 99, 42, 43, 14);
  return t;
}

int dialogProgram() {
  host = createHost();
  TemplateBuilder t = testTemplate();
  dialogResult = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), host, testDialogProc, 0);
  dialogReturned = true;
  return runLoop();
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogReturned = false;
    d.start(dialogProgram);
    dialog = d.findWindow("#32770", "Test Dialog");
    ASSERT_NE(dialog, nullptr);
  }
  void clickItem(int id) {
    RECT r = d.windowRect(GetDlgItem(dialog, id));
    d.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  Driver d;
  HWND dialog = nullptr;
};

TEST_F(DialogTest, IsPlacedInDialogUnitsOfItsFontAndDisablesItsOwner) {
  // The 8-point face has the classic base units: 6 by 13 pixels.
  POINT owner = d.clientOrigin(host), client = d.clientOrigin(dialog);
  EXPECT_EQ(client.x - owner.x, 33);  // 22 * 6 / 4
  EXPECT_EQ(client.y - owner.y, 28);  // 17 * 13 / 8, rounded
  RECT area;
  GetClientRect(dialog, &area);
  EXPECT_EQ(area.right, 222);
  EXPECT_EQ(area.bottom, 128);
  RECT ok = d.windowRect(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(ok.left - client.x, 149);  // 99 * 6 / 4, rounded
  EXPECT_EQ(ok.right - ok.left, 65);   // 43 * 6 / 4, rounded
  EXPECT_EQ(ok.bottom - ok.top, 23);   // 14 * 13 / 8, rounded
  keepScreenshot(d, "dialog");

  EXPECT_FALSE(IsWindowEnabled(host));
  EXPECT_EQ(d.activeWindow(), dialog);
  EXPECT_EQ(SendMessageA(dialog, WM_USER + 5, 0, 0), 42);
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  // The owner keeps being repainted while the dialog runs.
  int paints = hostLog().paints;
  clickItem(kPaintId);
  EXPECT_GT(hostLog().paints, paints);

  d.key(VK_ESCAPE);
  EXPECT_TRUE(dialogReturned);
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(d.activeWindow(), host);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(DialogTest, TabAndShiftTabFollowTheTabStopsAndEnterTakesTheFocusedButton) {
  HWND edit = GetDlgItem(dialog, kEditId);
  EXPECT_EQ(d.focus(), edit) << "WM_INITDIALOG returned TRUE: the first tab stop";
  DWORD start = 1, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 4u) << "an edit that gets the focus from the dialog manager has its text selected";
  const std::pair<UINT, int> steps[] = {
      {0, IDOK}, {0, IDCANCEL}, {0, kPaintId}, {0, kEditId}, {ModShift, kPaintId}, {ModShift, IDCANCEL}};
  for (auto [mods, expected] : steps) {
    d.key(VK_TAB, mods);
    EXPECT_EQ(GetDlgCtrlID(d.focus()), expected);
  }
  // Cancel has the focus and so the default look: Enter gives its identifier.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  d.key(VK_RETURN);
  ASSERT_TRUE(dialogReturned);
  EXPECT_EQ(dialogResult, IDCANCEL);
}

struct CloseCase {
  const char* name;
  void (*act)(Driver&, HWND dialog);
  INT_PTR expected;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

void clickCentre(Driver& d, HWND hwnd) {
  RECT r = d.windowRect(hwnd);
  d.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

const CloseCase kCloseCases[] = {
    {"Enter", [](Driver& d, HWND) { d.key(VK_RETURN); }, IDOK},
    {"Escape", [](Driver& d, HWND) { d.key(VK_ESCAPE); }, IDCANCEL},
    {"OkButton", [](Driver& d, HWND dlg) { clickCentre(d, GetDlgItem(dlg, IDOK)); }, IDOK},
    {"CancelButton", [](Driver& d, HWND dlg) { clickCentre(d, GetDlgItem(dlg, IDCANCEL)); }, IDCANCEL},
    {"CloseBox",
     [](Driver& d, HWND dlg) {
       RECT r = d.windowRect(dlg);
       auto f = tw::user::FrameTheme::layout(static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)),
                                             static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)), false,
                                             {r.right - r.left, r.bottom - r.top});
       d.click(r.left + (f.closeBox.left + f.closeBox.right) / 2, r.top + (f.closeBox.top + f.closeBox.bottom) / 2);
     },
     IDCANCEL},
};

class DialogClose : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DialogClose, EndsTheLoopWithItsResult) {
  d.typeText("ab");  // typing into the edit closes nothing
  EXPECT_FALSE(dialogReturned);
  GetParam().act(d, dialog);
  ASSERT_TRUE(dialogReturned);
  EXPECT_EQ(dialogResult, GetParam().expected);
  EXPECT_TRUE(IsWindowEnabled(host));
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogClose, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Templates that must fail ----

std::vector<INT_PTR> badResults;
bool hostEnabledAfter = false;

int badTemplatesProgram() {
  host = createHost();
  std::vector<TemplateBuilder> bad;
  // An unknown predefined class atom.
  bad.emplace_back(kAboutStyle, 0, 0, 100, 50, "Bad", 1);
  bad.back().item(0x0099, "x", 1, 0, 0, 0, 10, 10);
  // A class nobody registered.
  bad.emplace_back(kAboutStyle, 0, 0, 100, 50, "Bad", 1);
  bad.back().item(0, "NoSuchClass", "x", 1, 0, 0, 0, 10, 10);
  for (TemplateBuilder& t : bad)
    badResults.push_back(DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), host, testDialogProc, 0));
  hostEnabledAfter = IsWindowEnabled(host);
  return 0;
}

TEST(DialogTemplates, AMalformedTemplateFailsTheCallAndLeavesTheOwnerAsItWas) {
  Driver d;
  d.start(badTemplatesProgram);
  ASSERT_TRUE(d.finished());
  ASSERT_EQ(badResults.size(), 2u);
  EXPECT_EQ(badResults[0], -1);
  EXPECT_EQ(badResults[1], -1);
  EXPECT_TRUE(hostEnabledAfter);
  EXPECT_EQ(d.findWindow("#32770", nullptr), nullptr);
}

}  // namespace
}  // namespace controls_test

namespace controls_test {
namespace {

// ---- The loop's edges: a dialog ended before it shows, and WM_QUIT ----

std::atomic<INT_PTR> earlyResult{-2};
std::atomic<bool> earlyEverShown{false};

INT_PTR CALLBACK endsAtOnceProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    EndDialog(dialog, 5);
    return TRUE;
  }
  if (msg == WM_SHOWWINDOW) earlyEverShown = true;
  return FALSE;
}

INT_PTR CALLBACK quitsProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) PostQuitMessage(7);
  return msg == WM_INITDIALOG;
}

int loopEdgesProgram() {
  host = createHost();
  TemplateBuilder t = testTemplate();
  earlyResult = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), host, endsAtOnceProc, 0);
  dialogResult = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), host, quitsProc, 0);
  dialogReturned = true;
  return runLoop();  // the quit the dialog's loop saw comes here
}

TEST(DialogLoop, EndsAtOnceWhenEndedInInitAndPassesWmQuitOn) {
  Driver d;
  d.start(loopEdgesProgram);
  ASSERT_TRUE(d.finished());
  EXPECT_EQ(earlyResult, 5);
  EXPECT_FALSE(earlyEverShown);
  EXPECT_TRUE(dialogReturned);
  EXPECT_EQ(d.exitCode(), 7u);
}

}  // namespace
}  // namespace controls_test

namespace controls_test {
namespace {

INT_PTR CALLBACK plainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The smallest template asking for the largest popup: 24 bytes, 32767 by
// 32767 dialog units. The dialog is made no larger than the screen and its
// frame, as any top-level window is.
TEST(DialogTemplates, TheLargestSizeATemplateCanAskForGivesAWindowTheScreenHolds) {
  Driver d;  // 1024x768
  RECT got{};
  d.start([&] {
    alignas(4) BYTE bytes[24] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(bytes);
    t->style = WS_POPUP | WS_VISIBLE;
    t->cx = 32767;
    t->cy = 32767;  // no menu, the dialog class, no title: three zero words
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t, nullptr, plainProc, 0);
    if (dialog) {
      GetWindowRect(dialog, &got);
      DestroyWindow(dialog);
    }
    return dialog != nullptr;
  });
  ASSERT_TRUE(d.finished());
  EXPECT_EQ(d.exitCode(), 1u) << "the dialog was made";
  EXPECT_EQ(got.right - got.left, 1036);
  EXPECT_EQ(got.bottom - got.top, 780);
  EXPECT_EQ(d.liveObjects(tw::HandleKind::Window), 0u);
}

}  // namespace
}  // namespace controls_test
