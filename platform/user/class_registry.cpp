// RegisterClassExA and friends. Classes are process-wide and named
// case-insensitively; the module a class was registered from is recorded but
// not used to tell classes apart (the process has one module).
#include <cctype>
#include <cstring>

#include "controls/controls.h"
#include "user/user_context.h"

namespace tw::user {

namespace {
std::string lower(const char* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return out;
}
}  // namespace

std::shared_ptr<WindowClass> findClass(LPCSTR name) {
  // The system's control classes ("EDIT", "BUTTON", "#32770", ...) exist
  // before the program looks for any class.
  tw::controls::registerAll();
  if (!name) return nullptr;
  auto& classes = ctx().classes;
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& [key, cls] : classes)
      if (cls->atom == atom) return cls;
    return nullptr;
  }
  auto it = classes.find(lower(name));
  return it == classes.end() ? nullptr : it->second;
}

}  // namespace tw::user

using namespace tw::user;

TW_API ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || wc->cbClsExtra < 0 ||
      wc->cbWndExtra < 0 || wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& classes = ctx().classes;
  std::string key = lower(wc->lpszClassName);
  if (classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->atom = ctx().nextAtom++;
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->clsExtra = wc->cbClsExtra;
  cls->wndExtra = wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->iconSm = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  if (wc->lpszMenuName) {
    if (IS_INTRESOURCE(wc->lpszMenuName)) {
      cls->menuIsNumber = true;
      cls->menuNumber = static_cast<WORD>(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
    } else {
      cls->menuName = wc->lpszMenuName;
    }
  }
  classes[key] = cls;
  return cls->atom;
}

TW_API ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

TW_API BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
  auto cls = findClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (cls->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  for (auto it = ctx().classes.begin(); it != ctx().classes.end(); ++it)
    if (it->second == cls) {
      ctx().classes.erase(it);
      break;
    }
  return TRUE;
}

TW_API BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR className, LPWNDCLASSEXA wc) {
  auto cls = findClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  wc->style = cls->style;
  wc->lpfnWndProc = cls->proc;
  wc->cbClsExtra = cls->clsExtra;
  wc->cbWndExtra = cls->wndExtra;
  wc->hInstance = cls->instance;
  wc->hIcon = cls->icon;
  wc->hIconSm = cls->iconSm;
  wc->hCursor = cls->cursor;
  wc->hbrBackground = cls->background;
  wc->lpszMenuName = cls->menuIsNumber ? MAKEINTRESOURCEA(cls->menuNumber)
                                       : (cls->menuName.empty() ? nullptr : cls->menuName.c_str());
  wc->lpszClassName = cls->name.c_str();
  return cls->atom;
}

TW_API int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int maxCount) {
  Window* w = checkWindow(hwnd);
  if (!w || !name || maxCount <= 0) return 0;
  int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), maxCount - 1));
  std::memcpy(name, w->cls->name.data(), n);
  name[n] = 0;
  return n;
}

TW_API ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index) {
  Window* w = checkWindow(hwnd);
  if (!w) return 0;
  WindowClass& c = *w->cls;
  switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSm);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCL_STYLE: return c.style;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

TW_API ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = checkWindow(hwnd);
  if (!w) return 0;
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  WindowClass& c = *w->cls;
  switch (index) {
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSm = reinterpret_cast<HICON>(value); break;
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    default: return 0;
  }
  return old;
}
