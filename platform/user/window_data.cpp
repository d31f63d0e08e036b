// Window texts and the window longs (style, id, procedure, user data and the
// class's extra bytes, where controls and the dialog manager keep state).
#include <cstring>

#include "user/user_internal.h"

namespace tw::user {
namespace {

LONG_PTR getLong(HWND hwnd, int index, size_t width) {
  Window* w = checkWindow(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->isChild() ? w->parent : w->owner);
    case GWL_STYLE: return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) |
                                             (w->minimized ? WS_MINIMIZE : 0));
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
  }
  if (index >= 0) {
    if (index + width > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR v = 0;
    std::memcpy(&v, w->extra.data() + index, width);
    if (width == 4) v = static_cast<LONG>(v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR setLong(HWND hwnd, int index, LONG_PTR value, size_t width) {
  Window* w = checkWindow(hwnd);
  if (!w) return 0;
  LONG_PTR old = getLong(hwnd, index, width);
  switch (index) {
    case GWLP_WNDPROC:
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      if (!w->isChild()) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWL_STYLE: {
      // Visibility, minimizing and being a child change through ShowWindow
      // and the tree only.
      const DWORD kept = WS_VISIBLE | WS_MINIMIZE | WS_CHILD;
      w->style = (w->style & WS_CHILD) | (static_cast<DWORD>(value) & ~kept);
      return old;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWLP_USERDATA: w->userData = value; return old;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); return old;
  }
  if (index >= 0 && index + width <= w->extra.size()) {
    std::memcpy(w->extra.data() + index, &value, width);
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

}  // namespace
}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
  return getLong(hwnd, index, sizeof(LONG_PTR));
}
TW_API LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return setLong(hwnd, index, value, sizeof(LONG_PTR));
}
TW_API LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
  return static_cast<LONG>(getLong(hwnd, index, sizeof(LONG)));
}
TW_API LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(setLong(hwnd, index, value, sizeof(LONG)));
}

TW_API BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!checkWindow(hwnd)) return FALSE;
  return static_cast<BOOL>(send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

TW_API int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  if (!checkWindow(hwnd)) {
    if (text && maxCount > 0) *text = 0;
    return 0;
  }
  if (!text || maxCount <= 0) return 0;
  return static_cast<int>(send(hwnd, WM_GETTEXT, maxCount, reinterpret_cast<LPARAM>(text)));
}

TW_API int WINAPI GetWindowTextLengthA(HWND hwnd) {
  if (!checkWindow(hwnd)) return 0;
  return static_cast<int>(send(hwnd, WM_GETTEXTLENGTH));
}
