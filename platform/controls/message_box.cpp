// MessageBoxA: a modal dialog of the dialog manager, sized to its text,
// with the buttons of its MB_ type, centred on the screen.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/control_util.h"
#include "controls/controls.h"
#include "controls/dialog.h"

namespace tw::controls {
namespace {

constexpr int kMargin = 12;          // around the text
constexpr int kTextToButtons = 16;   // from the text to the buttons
constexpr int kBottomMargin = 10;
constexpr int kButtonWidth = 75;     // 50 x 14 dialog units of the 8-point face
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// Differs from the ids of the buttons, so hasButton() never matches the label.
constexpr int kTextId = 0xFFFF;
constexpr const char* kMessageFont = "MS Sans Serif";
constexpr int kMessageFontPoints = 8;

struct BoxButton {
  int id;
  const char* text;
};

// The order is both the left-to-right order on screen and the one that the MB_DEFBUTTON index
// counts in. MB_OK and unknown types get a lone OK.
std::vector<BoxButton> buttonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// Lives on MessageBoxA's stack; the dialog holds only a pointer to it, so it must outlast the
// modal loop.
struct MessageBoxState {
  std::vector<BoxButton> buttons;
  int defaultIndex = 0;
};

bool hasButton(const MessageBoxState& s, int id) {
  return std::any_of(s.buttons.begin(), s.buttons.end(), [&](const BoxButton& b) { return b.id == id; });
}

INT_PTR CALLBACK messageBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<MessageBoxState*>(lParam);
      // Kept in the dialog's own slot because later messages do not carry the pointer.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      if (HWND button = GetDlgItem(dialog, state->buttons[state->defaultIndex].id)) setDialogFocus(dialog, button);
      // FALSE tells the dialog manager that the focus is already set, so it does not move it to
      // its own choice.
      return FALSE;
    }
    case WM_COMMAND: {
      auto* state = reinterpret_cast<MessageBoxState*>(GetWindowLongPtrA(dialog, DWLP_USER));
      // The slot is zero until WM_INITDIALOG has run, so a command that comes earlier is ignored.
      if (!state) return FALSE;
      int id = LOWORD(wParam);
      // Esc and the close box: Cancel where there is one, OK in a box that
      // has only OK, and nothing in a Yes/No box.
      if (id == IDCANCEL && !hasButton(*state, IDCANCEL)) {
        if (state->buttons.size() == 1 && state->buttons[0].id == IDOK) EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Other ids are swallowed, so runModalDialog() gets only the id of a button the box shows.
      if (hasButton(*state, id)) EndDialog(dialog, id);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace
}  // namespace tw::controls

using namespace tw::controls;

TW_API int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // The dialog and its controls are created by class name, so the classes have to be registered
  // first.
  registerAll();
  MessageBoxState state;
  state.buttons = buttonsFor(uType);
  // MB_DEFBUTTON2 is 0x100, which gives index 1. An index past the last button falls back to the
  // first: MB_DEFBUTTON3 gives 2, but MB_YESNO has only 0 and 1.
  int def = static_cast<int>((uType & MB_DEFMASK) >> 8);
  state.defaultIndex = def < static_cast<int>(state.buttons.size()) ? def : 0;

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN | DS_SETFONT | DS_NOIDLEMSG;
  if (uType & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exStyle |= WS_EX_TOPMOST;
  t.title = lpCaption ? lpCaption : "Error";
  t.hasFont = true;
  t.pointSize = kMessageFontPoints;
  t.face = kMessageFont;
  // All sizes below are worked out in pixels, not in dialog units.
  t.pixelUnits = true;

  // Measure the text and the caption in the box's own font.
  std::string text = lpText ? lpText : "";
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  // A negative height asks for the character height without internal leading: 8 points at 96 dpi
  // are 8 * 96 / 72, about 11 pixels. This font serves only for measuring.
  HFONT font = CreateFontA(-mulDiv(kMessageFontPoints, dpi > 0 ? dpi : 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, kMessageFont);
  // The widest the text may get before it wraps: on a 1024-pixel screen 768 - 24 = 744.
  // DT_CALCRECT then sets the rectangle to the size the text really takes.
  RECT textRect{0, 0, std::max(100, screenW * 3 / 4 - 2 * kMargin), 0};
  int captionW = 0;
  if (screen) {
    HGDIOBJ old = SelectObject(screen, effectiveFont(font));
    // Breaks words and expands tabs as Static::paint() does for an SS_LEFT label, so the label
    // wraps in the same places as measured here.
    DrawTextA(screen, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SIZE caption{};
    GetTextExtentPoint32A(screen, t.title.c_str(), static_cast<int>(t.title.size()), &caption);
    captionW = caption.cx;
    // The font has to leave the DC before it can be deleted below.
    if (old) SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
  }
  if (font) DeleteObject(font);
  // The floor of 13 keeps room for a line when the text is empty or could not be measured.
  int textW = textRect.right - textRect.left, textH = std::max<int>(textRect.bottom - textRect.top, 13);

  int n = static_cast<int>(state.buttons.size());
  // Three buttons take 3 * 75 + 2 * 6 = 237 pixels.
  int buttonsW = n * kButtonWidth + (n - 1) * kButtonGap;
  // Room for the caption too: it is drawn bold, after the small icon and
  // before the close box.
  int clientW = std::max({textW + 2 * kMargin, buttonsW + 2 * kMargin, captionW * 9 / 8 + 56});
  int clientH = kMargin + textH + kTextToButtons + kButtonHeight + kBottomMargin;

  DialogItemTemplate label;
  label.style = WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP;
  label.x = kMargin;
  label.y = kMargin;
  label.cx = static_cast<short>(textW);
  label.cy = static_cast<short>(textH);
  label.id = kTextId;
  label.windowClass = NameOrOrdinal::ofOrdinal(0x0082);
  label.text = NameOrOrdinal::ofString(text);
  t.items.push_back(label);

  // Centres the row of buttons: two take 156 pixels, so in a 200-pixel client they start at 22 and
  // 103.
  int bx = (clientW - buttonsW) / 2;
  for (int i = 0; i < n; ++i) {
    DialogItemTemplate b;
    // WS_GROUP on the first button ends the label's group, so the arrow keys move among the
    // buttons only.
    b.style = WS_VISIBLE | WS_TABSTOP | (i == state.defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
              (i == 0 ? WS_GROUP : 0);
    b.x = static_cast<short>(bx + i * (kButtonWidth + kButtonGap));
    b.y = static_cast<short>(kMargin + textH + kTextToButtons);
    b.cx = kButtonWidth;
    b.cy = kButtonHeight;
    b.id = static_cast<DWORD>(state.buttons[i].id);
    b.windowClass = NameOrOrdinal::ofOrdinal(0x0080);
    b.text = NameOrOrdinal::ofString(state.buttons[i].text);
    t.items.push_back(b);
  }

  // Centred on the screen: the template places the client area, so take
  // the frame into account.
  RECT frame{0, 0, clientW, clientH};
  // Adds the frame that the styles bring; frame.left and frame.top come out negative, and
  // subtracting them below turns the outer corner into the client's. With a 200-pixel client,
  // 3-pixel sides and an 800-pixel screen, x is (800 - 206) / 2 + 3 = 300.
  AdjustWindowRectEx(&frame, t.style, FALSE, t.exStyle | WS_EX_DLGMODALFRAME);
  int outerW = frame.right - frame.left, outerH = frame.bottom - frame.top;
  t.x = static_cast<short>((screenW - outerW) / 2 - frame.left);
  t.y = static_cast<short>((screenH - outerH) / 2 - frame.top);
  t.cx = static_cast<short>(clientW);
  t.cy = static_cast<short>(clientH);

  HWND dialog = createDialog(nullptr, t, hWnd, messageBoxProc, reinterpret_cast<LPARAM>(&state), true);
  // 0 is no button's id, so the caller can tell a failure from an answer.
  if (!dialog) return 0;
  return static_cast<int>(runModalDialog(dialog, hWnd));
}
