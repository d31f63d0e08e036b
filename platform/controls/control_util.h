// Small helpers every control shares: notifications to the parent, the
// parent's colours, fonts and text measurement.
#pragma once

#include <string>

#include "gdi/text_painter.h"
#include "winapi.h"

namespace tw::controls {

DWORD windowStyle(HWND hwnd);
std::string windowText(HWND hwnd);
bool keyHeld(int vk);

// WM_COMMAND MAKEWPARAM(id, code) with the control as lParam, sent to the parent.
void notifyParent(HWND control, int code);

// Asks the parent for the control's colours (WM_CTLCOLOREDIT, ...STATIC,
// ...BTN, ...LISTBOX) and returns its brush; a parent that answers with no
// brush gets Windows' defaults for that message, set on dc.
HBRUSH parentColors(HWND control, HDC dc, UINT ctlColorMsg);
// The defaults DefWindowProc and DefDlgProc give for a WM_CTLCOLOR* message.
HBRUSH defaultColors(HDC dc, UINT ctlColorMsg);

// The font a control draws with: its WM_SETFONT font, or the system font.
HFONT effectiveFont(HFONT font);

// Rounds a * b / c to the nearest integer, halves away from zero, as MulDiv does.
int mulDiv(int a, int b, int c);

// How the control's font measures text outside WM_PAINT: what a DC of the
// control's window with the font selected would answer, without making one.
class TextMeasure {
 public:
  TextMeasure(HWND hwnd, HFONT font);
  int width(const char* text, int length) const;
  int lineHeight() const;

 private:
  const BitmapFont* face_;  // null when the window is gone
};

// A character typed beyond ASCII reaches a control one WM_CHAR per byte of
// its UTF-8, lead byte first: this gathers them. add() takes each byte of
// 0x80 and above and gives the whole character once its last byte is
// there; nothing until then, and nothing for a byte that starts or
// continues no character, or for a character cut short by the next one.
class TypedCharacter {
 public:
  std::string add(unsigned char byte);
  // Any other character message: a character being gathered is dropped.
  void reset() { pending_.clear(); }

 private:
  std::string pending_;
};

// Selects an object into a DC for one scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
  ~Selected() {
    if (old_) SelectObject(dc_, old_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace tw::controls
