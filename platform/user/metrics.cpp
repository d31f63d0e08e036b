// System metrics of the classic look, and the system's sounds.
#include "user/frame_theme.h"
#include "user/user_internal.h"
#include "user/user_testing.h"

using namespace tw;
using namespace tw::user;

TW_API int WINAPI GetSystemMetrics(int index) {
  // An unaware thread measures the screen in logical pixels.
  display::Backend* b = screenForThread();
  Size s = b ? b->screenSize() : Size{0, 0};
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_CYFULLSCREEN: return s.height - FrameTheme::kCaption;
    case SM_CYMAXIMIZED: return s.height;
    case SM_CXMAXTRACK: return s.width + 12;
    case SM_CYMAXTRACK: return s.height + 12;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return FrameTheme::kCaption;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER: case SM_CYBORDER: return FrameTheme::kBorder;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return FrameTheme::kFixedFrame;
    case SM_CXFRAME: case SM_CYFRAME: return FrameTheme::kSizingFrame;
    case SM_CXEDGE: case SM_CYEDGE: return FrameTheme::kEdge;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return FrameTheme::kSmallIcon;
    case SM_CYMENU: return FrameTheme::kMenuBar;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 12;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_MOUSEPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CMONITORS: return b ? static_cast<int>(b->monitors().size()) : 1;
  }
  return 0;
}

TW_API BOOL WINAPI MessageBeep(UINT) {
  ctx().beeps++;
  return TRUE;
}

TW_API UINT WINAPI GetDoubleClickTime(void) { return 500; }

namespace tw::user {
int beepCount() { return ctx().beeps; }
}  // namespace tw::user
