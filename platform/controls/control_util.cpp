#include "controls/control_util.h"

#include <cstdlib>
#include <vector>

#include "kernel/utf8.h"

namespace tw::controls {

DWORD windowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

std::string windowText(HWND hwnd) {
  int length = GetWindowTextLengthA(hwnd);
  if (length <= 0) return {};
  std::vector<char> buffer(length + 1);
  int got = GetWindowTextA(hwnd, buffer.data(), length + 1);
  return std::string(buffer.data(), got > 0 ? got : 0);
}

bool keyHeld(int vk) { return GetKeyState(vk) < 0; }

void notifyParent(HWND control, int code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
}

HBRUSH defaultColors(HDC dc, UINT ctlColorMsg) {
  bool window = ctlColorMsg == WM_CTLCOLOREDIT || ctlColorMsg == WM_CTLCOLORLISTBOX;
  int back = window ? COLOR_WINDOW : COLOR_3DFACE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(back));
  return GetSysColorBrush(back);
}

HBRUSH parentColors(HWND control, HDC dc, UINT ctlColorMsg) {
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  if (parent) {
    brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, ctlColorMsg, reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(control)));
  }
  return brush ? brush : defaultColors(dc, ctlColorMsg);
}

HFONT effectiveFont(HFONT font) {
  return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

namespace {
// How many bytes the character that lead starts has, 0 if it starts none.
size_t sequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}
}  // namespace

std::string TypedCharacter::add(unsigned char byte) {
  if (sequenceLength(byte) > 1) {
    pending_.assign(1, static_cast<char>(byte));
  } else if ((byte & 0xC0) == 0x80 && !pending_.empty()) {
    pending_ += static_cast<char>(byte);
  } else {
    pending_.clear();
    return {};
  }
  if (pending_.size() < sequenceLength(static_cast<unsigned char>(pending_[0]))) return {};
  std::string whole;
  whole.swap(pending_);
  // An overlong form or a surrogate is no character.
  if (!utf8::decode(whole.data(), whole.size()).valid) return {};
  return whole;
}

int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long product = static_cast<long long>(a) * b;
  long long half = std::llabs(static_cast<long long>(c)) / 2;
  bool negative = (product < 0) != (c < 0);
  long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

TextMeasure::TextMeasure(HWND hwnd, HFONT font)
    : face_(IsWindow(hwnd) ? &gdi::faceOf(effectiveFont(font)) : nullptr) {}

int TextMeasure::width(const char* text, int length) const {
  return length > 0 && face_ ? gdi::textWidth(*face_, text, length) : 0;
}

int TextMeasure::lineHeight() const { return face_ ? face_->metrics().height : 13; }

}  // namespace tw::controls
