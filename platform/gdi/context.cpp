#include "gdi/context.h"

#include <cstring>
#include <memory>

#include "gdi/objects.h"
#include "kernel/handles.h"

namespace tw::gdi {

// The classic "Windows Standard" scheme of Windows 95 to 98 and NT 4, with
// the later indices as Windows 98 and 2000 set them for it. 3DLIGHT is the
// face colour C0C0C0 in this scheme (DFDFDF belongs to the Windows 2000 look),
// so a raised edge's outer top-left ring blends with the face.
COLORREF standardSysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_BACKGROUND: return RGB(0x00, 0x80, 0x80);
    case COLOR_ACTIVECAPTION: return RGB(0x00, 0x00, 0x80);
    case COLOR_INACTIVECAPTION: return RGB(0x80, 0x80, 0x80);
    case COLOR_MENU: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_WINDOW: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_WINDOWFRAME: return RGB(0x00, 0x00, 0x00);
    case COLOR_MENUTEXT: return RGB(0x00, 0x00, 0x00);
    case COLOR_WINDOWTEXT: return RGB(0x00, 0x00, 0x00);
    case COLOR_CAPTIONTEXT: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_ACTIVEBORDER: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_INACTIVEBORDER: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_APPWORKSPACE: return RGB(0x80, 0x80, 0x80);
    case COLOR_HIGHLIGHT: return RGB(0x00, 0x00, 0x80);
    case COLOR_HIGHLIGHTTEXT: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_BTNFACE: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_BTNSHADOW: return RGB(0x80, 0x80, 0x80);
    case COLOR_GRAYTEXT: return RGB(0x80, 0x80, 0x80);
    case COLOR_BTNTEXT: return RGB(0x00, 0x00, 0x00);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_BTNHIGHLIGHT: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_3DDKSHADOW: return RGB(0x00, 0x00, 0x00);
    case COLOR_3DLIGHT: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_INFOTEXT: return RGB(0x00, 0x00, 0x00);
    case COLOR_INFOBK: return RGB(0xFF, 0xFF, 0xE1);
    case COLOR_HOTLIGHT: return RGB(0x00, 0x00, 0x80);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(0x10, 0x84, 0xD0);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(0xB5, 0xB5, 0xB5);
    case COLOR_MENUHILIGHT: return RGB(0x00, 0x00, 0x80);
    case COLOR_MENUBAR: return RGB(0xC0, 0xC0, 0xC0);
    default: return 0;
  }
}

namespace {
HGDIOBJ permanent(HandleKind kind, std::unique_ptr<HandleObject> obj) {
  return handles().insert(kind, std::move(obj), true);
}
HGDIOBJ brush(COLORREF c) {
  return permanent(HandleKind::Brush,
                   std::make_unique<BrushObject>(BrushObject::Style::Solid, c));
}
HGDIOBJ pen(int style, COLORREF c) {
  return permanent(HandleKind::Pen, std::make_unique<PenObject>(style, 1, c));
}
// Every stock font is our one face; they differ only in what GetObject says.
HGDIOBJ font(const char* face, int height, int pitch) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return permanent(HandleKind::Font, std::make_unique<FontObject>(lf));
}
}  // namespace

Context& Context::get() {
  static Context context;
  return context;
}

Context::Context() {
  stock_[WHITE_BRUSH] = brush(RGB(255, 255, 255));
  stock_[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
  stock_[GRAY_BRUSH] = brush(RGB(128, 128, 128));
  stock_[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
  stock_[BLACK_BRUSH] = brush(RGB(0, 0, 0));
  stock_[NULL_BRUSH] = permanent(
      HandleKind::Brush, std::make_unique<BrushObject>(BrushObject::Style::Null, 0));
  stock_[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
  stock_[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  stock_[NULL_PEN] = pen(PS_NULL, RGB(0, 0, 0));
  stock_[OEM_FIXED_FONT] = font("Terminal", 12, FIXED_PITCH | FF_MODERN);
  stock_[ANSI_FIXED_FONT] = font("Courier", 13, FIXED_PITCH | FF_MODERN);
  stock_[ANSI_VAR_FONT] = font("MS Sans Serif", 13, VARIABLE_PITCH | FF_SWISS);
  stock_[SYSTEM_FONT] = font("System", 16, VARIABLE_PITCH | FF_SWISS);
  stock_[DEVICE_DEFAULT_FONT] = font("System", 16, VARIABLE_PITCH | FF_SWISS);
  stock_[SYSTEM_FIXED_FONT] = font("Fixedsys", 15, FIXED_PITCH | FF_MODERN);
  stock_[DEFAULT_GUI_FONT] = font("MS Sans Serif", -11, VARIABLE_PITCH | FF_SWISS);

  defaultBitmap_ = static_cast<HBITMAP>(
      permanent(HandleKind::Bitmap, std::make_unique<BitmapObject>(1, 1, 1)));

  for (int i = 0; i < kSysColors; ++i) {
    sysColors_[i] = standardSysColor(i);
    sysBrushes_[i] = static_cast<HBRUSH>(permanent(
        HandleKind::Brush,
        std::make_unique<BrushObject>(BrushObject::Style::System, 0, i)));
  }
}

HGDIOBJ Context::stock(int index) const {
  if (index < 0 || index >= static_cast<int>(std::size(stock_))) return nullptr;
  return stock_[index];
}

HFONT Context::systemFont() const { return static_cast<HFONT>(stock_[SYSTEM_FONT]); }

void Context::setSysColor(int index, COLORREF c) {
  if (validSysColor(index)) sysColors_[index] = c & 0x00FFFFFF;
}

HBRUSH Context::sysBrush(int index) const {
  return validSysColor(index) ? sysBrushes_[index] : nullptr;
}

}  // namespace tw::gdi
